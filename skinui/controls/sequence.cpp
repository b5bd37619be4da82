/*
 * Drives frame animations. FrameSequence keeps the pattern, count, direction and position, and
 * NextFrame turns the position into a file name and then advances it. The controls pass attributes
 * to it before their base, start its timer at DoInit when autostart is set, and hand every event
 * to Step. On timer kTimer, Step puts the next frame name into the owner's background image, or
 * kills the timer once a non-looping run ends. Each control owns its sequence state, and its timer
 * is killed when the control is destroyed.
 */
#include "skinui/controls/sequence.h"

#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

// The frame name buffer, in characters with the terminator.
constexpr int kFrameNameChars = 260;

bool IsNotFalse(const wchar_t* value) { return wcscmp(value, L"false") != 0; }

}  // namespace

// Walks each '%' spec: "%%" is skipped, then flags, width digits and precision, and the letter
// must be an integer conversion. A '*', a length modifier or a lone trailing '%' fails. Example:
// "%.3d.png" has one conversion and passes; "%d%d" has two and fails.
bool IsFramePatternSafe(const wchar_t* pattern) {
  if (!pattern) return false;
  int conversions = 0;
  for (const wchar_t* p = pattern; *p; ++p) {
    if (*p != L'%') continue;
    ++p;
    if (*p == L'%') continue;
    while (*p && wcschr(L"-+ #0", *p)) ++p;
    while (*p >= L'0' && *p <= L'9') ++p;
    if (*p == L'.') {
      ++p;
      while (*p >= L'0' && *p <= L'9') ++p;
    }
    if (!*p || !wcschr(L"diuxXo", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

bool FrameSequence::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (wcscmp(name, L"sequencebkimage") == 0) {
    pattern = value;
  } else if (_wcsicmp(name, L"sequencecount") == 0) {
    frameCount = AttributeInt(value);
  } else if (_wcsicmp(name, L"sequencespan") == 0) {
    frameSpan = AttributeInt(value);
  } else if (_wcsicmp(name, L"sequenceloop") == 0) {
    loop = IsNotFalse(value);
  } else if (_wcsicmp(name, L"autostart") == 0) {
    autoStart = IsNotFalse(value);
  } else if (_wcsicmp(name, L"sequenceround") == 0) {
    roundTrip = IsNotFalse(value);
  } else {
    return false;
  }
  return true;
}

bool FrameSequence::NextFrame(CUIString& frameName, bool& stop) {
  stop = false;
  if (pattern.IsEmpty() || !IsFramePatternSafe(pattern)) return false;
  // Turning back needs a frame to turn back to; with fewer than two the
  // frame number would run below 0.
  const bool turn = roundTrip && frameCount >= 2;
  // Past the last frame, a round trip turns and shows n-2; otherwise the index wraps to 0, or the
  // run stops when not looping. Example with n=4: after frames 0..3 the index is 4, so a round
  // trip shows 2 next.
  if (forward && frameIndex > frameCount - 1) {
    if (turn) {
      forward = false;
      frameIndex = frameCount - 2;
    } else {
      frameIndex = 0;
      if (!loop) {
        stop = true;
        return false;
      }
    }
  }
  // Back at frame 0, a round trip turns forward and shows 0. A non-looping run stops instead,
  // leaving frame 1 as the last one shown.
  if (!forward && frameIndex <= 0) {
    if (turn) forward = true;
    frameIndex = 0;
    if (!loop) {
      stop = true;
      return false;
    }
  }
  // The buffer is zeroed and the count keeps its last character free, so the name stays
  // terminated; a name too long for the buffer is cut.
  wchar_t buffer[kFrameNameChars] = {};
  const int written = _snwprintf(buffer, kFrameNameChars - 1, pattern.GetData(), frameIndex);
  if (written < 0) buffer[kFrameNameChars - 1] = L'\0';
  frameName = buffer;
  // Advances after the name is made; on the next call the boundary checks correct an index that
  // ran past either end.
  frameIndex += forward ? 1 : -1;
  return true;
}

// ---- the owner's timer -------------------------------------------------------

void FrameSequence::Start(CControlUI& owner) {
  // Only the index is reset, not the direction.
  frameIndex = 0;
  CUIManager* manager = owner.GetManager();
  if (!manager) return;
  // A running timer would refuse a new interval: restart it.
  manager->KillTimer(&owner, kTimer);
  manager->SetTimer(&owner, kTimer, static_cast<UINT>(frameSpan));
}

void FrameSequence::StartIfAuto(CControlUI& owner) {
  CUIManager* manager = owner.GetManager();
  // Unlike Start, this neither resets the index nor kills a running timer.
  if (autoStart && manager) manager->SetTimer(&owner, kTimer, static_cast<UINT>(frameSpan));
}

void FrameSequence::Stop(CControlUI& owner) {
  if (CUIManager* manager = owner.GetManager()) manager->KillTimer(&owner, kTimer);
}

void FrameSequence::Step(CControlUI& owner, const ControlEvent& event) {
  // Both checks are needed, because the base's own timers arrive here as well.
  if (event.kind != kEventTimer || event.wParam != kTimer) return;
  CUIString frame;
  bool stop = false;
  if (NextFrame(frame, stop)) {
    owner.SetBkImage(frame);
    owner.Invalidate();
  } else if (stop) {
    Stop(owner);
  }
}

// ---- the two controls ---------------------------------------------------------

template <class Base>
CSequenceControlUI<Base>::~CSequenceControlUI() {
  // Kills the control's timer so no tick is left for this control once it is destroyed.
  sequence_.Stop(*this);
}

template <class Base>
void CSequenceControlUI<Base>::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  // Animation names are tried first, so they never reach the base.
  if (!sequence_.SetAttribute(name, value)) Base::SetAttribute(name, value);
}

template <class Base>
void CSequenceControlUI<Base>::DoInit() {
  Base::DoInit();
  sequence_.StartIfAuto(*this);
}

template <class Base>
void CSequenceControlUI<Base>::HandleEvent(ControlEvent& event) {
  Base::HandleEvent(event);
  // The base sees every event first, timer ticks included, and then the sequence may step.
  sequence_.Step(*this, event);
}

template <class Base>
void CSequenceControlUI<Base>::StartSequence() {
  sequence_.Start(*this);
}

template <class Base>
void CSequenceControlUI<Base>::SetSequenceImage(const wchar_t* pattern) {
  sequence_.pattern = pattern;
}
template <class Base>
CUIString CSequenceControlUI<Base>::GetSequenceImage() const {
  return sequence_.pattern;
}
template <class Base>
void CSequenceControlUI<Base>::SetSequenceCount(int count) {
  sequence_.frameCount = count;
}
template <class Base>
int CSequenceControlUI<Base>::GetSequenceCount() const {
  return sequence_.frameCount;
}
template <class Base>
void CSequenceControlUI<Base>::SetSequenceSpan(int ms) {
  sequence_.frameSpan = ms;
}
template <class Base>
int CSequenceControlUI<Base>::GetSequenceSpan() const {
  return sequence_.frameSpan;
}

// Instantiations matching the extern declarations in the header.
template class CSequenceControlUI<CLabelUI>;
template class CSequenceControlUI<CButtonUI>;

const wchar_t* CSequenceLabelUI::GetClass() const { return L"SequenceLabel"; }

void* CSequenceLabelUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"SequenceLabel") == 0) return static_cast<CSequenceLabelUI*>(this);
  return CLabelUI::GetInterface(name);
}

CSequenceButtonUI::CSequenceButtonUI() {
  // These are only defaults; skin attributes applied later replace them.
  sequence_.roundTrip = true;
  sequence_.frameSpan = 60;
}

const wchar_t* CSequenceButtonUI::GetClass() const { return L"SequenceButton"; }

void* CSequenceButtonUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"SequenceButton") == 0) return static_cast<CSequenceButtonUI*>(this);
  return CButtonUI::GetInterface(name);
}

}  // namespace SkinUI

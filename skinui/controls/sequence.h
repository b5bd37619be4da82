#pragma once
// Frame animations made of numbered image files: the control's background
// image is swapped on the control timer 2100, one frame per tick. The frame
// name comes from a printf-style pattern with one integer conversion, e.g.
// "res\anim\%.3d.png" for 000.png, 001.png, ...
//
// Attributes: sequencebkimage (case-sensitive), and case-insensitively
// sequencecount, sequencespan (ms), sequenceloop, autostart, sequenceround.
// The three flags are true for any value but the exact text "false".
//
// The frame orders for n frames:
//   round trip off, loop on:  0 .. n-1, 0 .. n-1, ...
//   round trip off, loop off: 0 .. n-1, then the timer stops on n-1
//   round trip on,  loop on:  0 .. n-1, n-2 .. 1, 0, 1, ...
//   round trip on,  loop off: 0 .. n-1, n-2 .. 1, then the timer stops on 1
// A round trip needs two frames; with fewer the animation plays forward.
#include "skinui/controls/button.h"
#include "skinui/controls/label.h"

namespace SkinUI {

// The animation state both controls share.
struct FrameSequence {
  static constexpr UINT kTimer = 2100;

  CUIString pattern;
  bool autoStart = false;
  bool loop = true;
  bool forward = true;
  bool roundTrip = false;
  int frameIndex = 0;
  int frameCount = 0;
  int frameSpan = 30;

  // Takes the animation attributes; false for any other name.
  bool SetAttribute(const wchar_t* name, const wchar_t* value);
  // One tick: the frame name to show next, or false when there is none
  // (empty or unusable pattern) or the animation ended (`stop` set).
  bool NextFrame(CUIString& frameName, bool& stop);

  // The owning control's side: its timer 2100 and its background image.
  // Frame 0 on a fresh timer with the current span.
  void Start(CControlUI& owner);
  // At initialisation, when the skin asks for it.
  void StartIfAuto(CControlUI& owner);
  void Stop(CControlUI& owner);
  // Shows the next frame on the owner's timer 2100; other events, and other
  // timers of the control (a button's hot fade runs on 11), pass by.
  void Step(CControlUI& owner, const ControlEvent& event);
};

// Accepts exactly one integer conversion (flags, width and precision
// allowed, no '*' and no length modifier) besides "%%"; a pattern that
// would read anything but one int is refused.
bool IsFramePatternSafe(const wchar_t* pattern);

// A label or a button that plays a frame sequence; the two controls differ
// only in their class names and defaults.
template <class Base>
class CSequenceControlUI : public Base {
 public:
  ~CSequenceControlUI() override;

  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoInit() override;
  void HandleEvent(ControlEvent& event) override;

  virtual void SetSequenceImage(const wchar_t* pattern);
  virtual CUIString GetSequenceImage() const;
  virtual void SetSequenceCount(int count);
  virtual int GetSequenceCount() const;
  virtual void SetSequenceSpan(int ms);
  virtual int GetSequenceSpan() const;

  // Restarts from frame 0 on a fresh timer with the current span.
  void StartSequence();
  const FrameSequence& GetSequence() const { return sequence_; }

 protected:
  FrameSequence sequence_;
};

// Both are made in sequence.cpp.
extern template class CSequenceControlUI<CLabelUI>;
extern template class CSequenceControlUI<CButtonUI>;

class CSequenceLabelUI : public CSequenceControlUI<CLabelUI> {
 public:
  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
};

// Plays its frames there and back, at 60 ms a frame, unless the skin says
// otherwise.
class CSequenceButtonUI : public CSequenceControlUI<CButtonUI> {
 public:
  CSequenceButtonUI();

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
};

}  // namespace SkinUI

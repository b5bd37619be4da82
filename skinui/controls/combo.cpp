/*
 * CComboUI is a button whose activation opens or closes a CComboList popup instead of sending
 * "click". It keeps its entries in items_ and the shown index in curSel_, and SelectItem is the
 * path that changes the text and notifies. While the list is open, HandleEvent turns keys into
 * moves of the list's hot entry; while it is closed, the keys step the selection. Losing focus,
 * hiding and SetItems close the list first. PaintText lets the button draw the text, then adds the
 * arrow.
 */
#include "skinui/controls/combo.h"

#include <cwchar>

#include "skinui/base/dpi_scale.h"
#include "skinui/controls/combo_list.h"
#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// The arrow: a small triangle, pointing down, centred in the right padding;
// its lengths are at 96 DPI, scaled to `dpi`.
void PaintArrow(HDC dc, const RECT& rc, int rightPadding, DWORD argb, UINT dpi) {
  // Example at a scale where the lengths are 8 and 4: a right padding of 20 gives space 20 and
  // left = rc.right - 14; a padding of 0 gives space 16 and left = rc.right - 12.
  const int width = ScaleByDpi(8, dpi), height = ScaleByDpi(4, dpi);
  const int space = rightPadding > width ? rightPadding : width + ScaleByDpi(8, dpi);
  const int left = rc.right - space + (space - width) / 2;
  const int top = (rc.top + rc.bottom - height) / 2;
  const POINT points[3] = {{left, top}, {left + width, top}, {left + width / 2, top + height}};
  // The alpha byte is dropped; GDI gets only red, green and blue.
  const COLORREF colour = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  const Utils::UniqueBrush brush(::CreateSolidBrush(colour));
  const Utils::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
  // If either object cannot be made, no arrow is drawn. The selections are declared after the
  // objects, so they are undone before the pen and brush are destroyed.
  if (!brush || !pen) return;
  const Utils::ScopedSelect selectBrush(dc, brush.Get());
  const Utils::ScopedSelect selectPen(dc, pen.Get());
  ::Polygon(dc, points, 3);
}

}  // namespace

CComboUI::CComboUI() = default;
CComboUI::~CComboUI() = default;

const wchar_t* CComboUI::GetClass() const { return L"Combo"; }

void* CComboUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Combo") == 0) return static_cast<CComboUI*>(this);
  return CButtonUI::GetInterface(name);
}

bool CComboUI::Activate() {
  // A choice, not a command: no "click"; the list opens (or closes).
  if (!CControlUI::Activate() || items_.empty()) return false;
  if (IsListOpen()) {
    CloseList();
  } else {
    OpenList();
  }
  return true;
}

void CComboUI::HandleEvent(ControlEvent& event) {
  const bool usable = IsKeyboardEnabled() && IsEnabled();
  // Losing focus closes the list, and the event still goes on to the button below.
  if (event.kind == kEventKillFocus) CloseList();
  if (event.kind == kEventSysKey && usable && (event.key == VK_DOWN || event.key == VK_UP)) {
    // Alt+Down opens, Alt+Up chooses and closes.
    if (IsListOpen()) {
      ChooseFromList(GetListHot());
    } else if (event.key == VK_DOWN) {
      OpenList();
    }
    return;
  }
  if (event.kind == kEventKeyDown && usable) {
    if (IsListOpen()) {
      const int hot = GetListHot();
      switch (event.key) {
        // Up stops at the first entry and Down at the last; with no hot entry (-1), both give
        // entry 0.
        case VK_UP: list_->SetHot(hot > 0 ? hot - 1 : 0); return;
        case VK_DOWN: list_->SetHot(hot + 1 < GetCount() ? hot + 1 : hot); return;
        case VK_HOME: list_->SetHot(0); return;
        case VK_END: list_->SetHot(GetCount() - 1); return;
        case VK_RETURN:
        case VK_F4: ChooseFromList(hot); return;
        case VK_ESCAPE: CloseList(); return;
        // Swallowed while open, so the button's Space activation cannot close the list.
        case VK_SPACE: return;
        default: break;
      }
    } else {
      if (event.key == VK_UP) {
        // Closed: Up and Down step the selection by one with notification, without wrapping; from
        // no selection (-1), Down picks entry 0.
        if (curSel_ > 0) SelectItem(curSel_ - 1, false, true);
        return;
      }
      if (event.key == VK_DOWN) {
        if (curSel_ + 1 < GetCount()) SelectItem(curSel_ + 1, false, true);
        return;
      }
      if (event.key == VK_F4) {
        OpenList();
        return;
      }
    }
  }
  CButtonUI::HandleEvent(event);
}

void CComboUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && wcscmp(name, L"items") == 0) {
    SetItems(value);
    return;
  }
  CButtonUI::SetAttribute(name, value);
}

void CComboUI::SetVisible(bool visible) {
  if (!visible) CloseList();
  CButtonUI::SetVisible(visible);
}

void CComboUI::PaintText(HDC dc) {
  CButtonUI::PaintText(dc);
  DWORD colour = GetTextColor();
  // A zero text colour means unset, and the manager's default font colour is used.
  if (colour == 0 && manager_) colour = manager_->GetDefaultFontColor();
  PaintArrow(dc, rcItem_, GetTextPadding().right, colour, GetDpi());
}

CUIString CComboUI::GetItemText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : CUIString();
}

int CComboUI::FindItem(const wchar_t* text) const {
  if (!text) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    if (items_[static_cast<size_t>(i)] == text) return i;
  }
  return -1;
}

void CComboUI::SetItems(const wchar_t* list) {
  CloseList();
  items_.clear();
  curSel_ = -1;
  SetText(L"");
  // A null or empty list leaves no entries at all.
  if (!list || !*list) return;
  const wchar_t* start = list;
  for (const wchar_t* p = list;; ++p) {
    // Every separator and the terminator ends an entry, so "a||b" gives "a", "", "b" and "a|"
    // gives "a", "".
    if (*p == L'|' || *p == L'\0') {
      items_.emplace_back(start, static_cast<int>(p - start));
      if (*p == L'\0') break;
      start = p + 1;
    }
  }
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool notify) {
  if (index < 0 || index >= GetCount()) return false;
  if (takeFocus) SetFocus();
  // Choosing the shown entry again may take focus but changes nothing and sends nothing.
  if (index == curSel_) return true;
  const int old = curSel_;
  curSel_ = index;
  SetText(items_[static_cast<size_t>(index)].GetData());
  Invalidate();
  // The manager hears of every change, even when notify is false.
  if (manager_) manager_->NotifyControlChange(this, ControlChange::kValue);
  if (notify && manager_) manager_->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  return true;
}

bool CComboUI::OpenList() {
  if (IsListOpen()) return true;
  if (!manager_ || items_.empty() || !IsVisible() || !IsEnabled()) return false;
  // The popup object is made on first open and reused afterwards.
  if (!list_) list_ = std::make_unique<CComboList>(this);
  // The list opens with the current entry marked, or the first one when nothing is selected.
  if (!list_->Open(manager_->GetPaintWindow(), rcItem_, curSel_ >= 0 ? curSel_ : 0)) return false;
  manager_->NotifyControlChange(this, ControlChange::kState);
  return true;
}

void CComboUI::CloseList() {
  if (!IsListOpen()) return;
  list_->Close();
  if (manager_) manager_->NotifyControlChange(this, ControlChange::kState);
}

bool CComboUI::IsListOpen() const { return list_ && list_->IsOpen(); }

int CComboUI::GetListHot() const { return IsListOpen() ? list_->GetHot() : -1; }

HWND CComboUI::GetListWindow() const { return IsListOpen() ? list_->GetHWND() : nullptr; }

void CComboUI::ChooseFromList(int index) {
  CloseList();
  SelectItem(index, false, true);
}

bool IsOpenCombo(CControlUI* control) {
  // Null for anything that does not answer to the "Combo" interface.
  auto* combo = control ? static_cast<CComboUI*>(control->GetInterface(L"Combo")) : nullptr;
  return combo && combo->IsListOpen();
}

}  // namespace SkinUI

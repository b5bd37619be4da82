/*
 * Implements an option button that keeps a selected flag and, when it has a group name, joins a
 * manager's option group, so that selecting it unselects every other member through that member's
 * own Select. The option joins when it gets a manager at initialisation or when its group name
 * changes. It leaves on a name change, a move to another manager, or destruction, and
 * groupManager_ records which list holds it. While selected it paints with the selected images and
 * colours; otherwise the button's painting is used with the pushed bit cleared for the call.
 */
#include "skinui/controls/option.h"

#include <cwchar>
#include <vector>

#include "skinui/base/attribute_values.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "skinui/base/ui_ptr_array.h"

namespace SkinUI {
namespace {

// Puts the pushed flag back when the scope ends: an option never shows its
// pushed look, but the flag still drives the click.
class WithoutPushed {
 public:
  // Saves only the pushed bit, so the destructor puts back exactly what it removed and keeps any
  // other bits changed in between.
  explicit WithoutPushed(UINT& state) : state_(state), saved_(state & kStatePushed) { state_ &= ~saved_; }
  ~WithoutPushed() { state_ |= saved_; }
  WithoutPushed(const WithoutPushed&) = delete;
  WithoutPushed& operator=(const WithoutPushed&) = delete;

 private:
  UINT& state_;
  UINT saved_;
};

}  // namespace

COptionUI::COptionUI() = default;

// Leaves through groupManager_ rather than manager_, so the list that holds this option drops it
// even when the option is no longer attached.
COptionUI::~COptionUI() { LeaveGroup(); }

const wchar_t* COptionUI::GetClass() const { return L"Option"; }

void* COptionUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Option") == 0) return static_cast<COptionUI*>(this);
  return CButtonUI::GetInterface(name);
}

void COptionUI::JoinGroup(CUIManager* manager) {
  // With no manager or no group name there is nothing to join, and groupManager_ is left as it
  // was.
  if (!manager || group_.IsEmpty()) return;
  // Moving to another manager first leaves the old manager's list, so the option is not kept in
  // two lists.
  if (groupManager_ && groupManager_ != manager) LeaveGroup();
  manager->AddOptionGroup(group_, this);  // a second addition is ignored
  groupManager_ = manager;
}

void COptionUI::LeaveGroup() {
  if (groupManager_ && !group_.IsEmpty()) groupManager_->RemoveOptionGroup(group_, this);
  groupManager_ = nullptr;
}

void COptionUI::SetManager(CUIManager* manager, CControlUI* parent, bool init) {
  CButtonUI::SetManager(manager, parent, init);
  if (init && manager) JoinGroup(manager);
}

void COptionUI::SetGroup(const wchar_t* group) {
  // An unchanged name keeps the current membership.
  if (group_ == group) return;
  // Leaves before renaming because LeaveGroup removes by group_; an empty new name leaves the
  // option ungrouped.
  LeaveGroup();
  group_ = group;
  JoinGroup(manager_);
}

void COptionUI::Select(bool selected, bool notify) {
  // Repeating the current state does nothing, which also ends the calls when group members
  // unselect one another.
  if (selected_ == selected) return;
  selected_ = selected;
  if (selected_) {
    state_ |= kStateSelected;
  } else {
    state_ &= ~static_cast<UINT>(kStateSelected);
  }
  if (manager_) {
    if (!group_.IsEmpty()) {
      // The one that loses a group's selection says nothing: the one that
      // takes it reports the change.
      if (!selected_) {
        Invalidate();
        manager_->NotifyControlChange(this, ControlChange::kState);
        return;
      }
      // The other members are copied first, so the unselect loop walks a fixed list even if the
      // handlers it triggers change the group array.
      if (CUIPtrArray* members = manager_->GetOptionGroup(group_)) {
        std::vector<CControlUI*> others;
        for (int i = 0; i < members->GetSize(); ++i) {
          auto* control = static_cast<CControlUI*>(members->GetAt(i));
          if (control && control != this) others.push_back(control);
        }
        for (CControlUI* control : others) {
          // Members that are not options are skipped, and an already unselected member returns at
          // once from its own Select.
          if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"))) {
            option->Select(false, notify);
          }
        }
      }
    }
    if (notify) manager_->SendNotify(this, L"selectchanged");
    // The handlers above may have dropped the tree with this option.
    if (manager_) manager_->NotifyControlChange(this, ControlChange::kState);
  }
  Invalidate();
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // Ungrouped, each activation toggles the option; grouped, it only selects, so clicking the
  // selected member changes nothing and reports nothing.
  Select(group_.IsEmpty() ? !selected_ : true);
  return true;
}

void COptionUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // A disabled option drops hot, pushed and every other state bit but keeps kStateSelected, so it
  // still paints as selected.
  if (!IsEnabled()) state_ = selected_ ? static_cast<UINT>(kStateSelected) : 0u;
}

void COptionUI::SetSelectedImage(const wchar_t* description) { SetImageDescription(selectedImage_, description); }
void COptionUI::SetSelectedHotImage(const wchar_t* description) { SetImageDescription(selectedHotImage_, description); }
void COptionUI::SetOptionForeImage(const wchar_t* description) { SetImageDescription(optionForeImage_, description); }

void COptionUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  if (AttributeIs(name, L"group")) {
    SetGroup(value);
  } else if (AttributeIs(name, L"selected")) {
    // Goes through Select with notify on, so whenever manager_ is set at this point it unselects
    // group members and sends selectchanged.
    Select(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"selectedimage")) {
    SetSelectedImage(value);
  } else if (AttributeIs(name, L"selectedhotimage")) {
    SetSelectedHotImage(value);
  } else if (AttributeIs(name, L"foreimage")) {
    SetOptionForeImage(value);
  } else if (AttributeIs(name, L"selectedbkcolor")) {
    SetSelectedBkColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"selectedtextcolor")) {
    SetSelectedTextColor(AttributeColor(value, false));
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::PaintStatusImage(HDC dc) {
  bool drawn = false;
  if (selected_) {
    // The selected look is tried in order: the hot image while hot, then the selected image, then
    // the selected background colour, where 0 counts as unset.
    if ((state_ & kStateHot) && DrawImage(dc, selectedHotImage_)) {
      drawn = true;
    } else if (DrawImage(dc, selectedImage_)) {
      drawn = true;
    } else if (selectedBkColor_ != 0) {
      CRenderer::FillColor(dc, rcPaint_, GetAdjustColor(selectedBkColor_));
      drawn = true;
    }
  }
  // Nothing selected-specific was drawn, so the button's status image is used as if it were not
  // pushed.
  if (!drawn) {
    WithoutPushed scope(state_);
    CButtonUI::PaintStatusImage(dc);
  }
  // The fore image is drawn on top in every state.
  DrawImage(dc, optionForeImage_);
}

void COptionUI::PaintText(HDC dc) {
  if (!selected_) {
    WithoutPushed scope(state_);
    CButtonUI::PaintText(dc);
    return;
  }
  // Defaults are resolved first so a zero colour takes the manager's. The selected colour wins
  // when it is non-zero, and a disabled option uses the disabled colour over both.
  RefreshFlags();
  ResolveDefaultColors();
  DWORD color = selectedTextColor_ != 0 ? selectedTextColor_ : textColor_;
  if (!IsEnabled()) color = disabledTextColor_;
  PaintButtonText(dc, color);
}

const wchar_t* CCheckBoxUI::GetClass() const { return L"CheckBox"; }

void* CCheckBoxUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"CheckBox") == 0) return static_cast<CCheckBoxUI*>(this);
  return COptionUI::GetInterface(name);
}

}  // namespace SkinUI

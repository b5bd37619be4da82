#include "skinui/controls/progress.h"

#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

CProgressUI::CProgressUI() {
  textStyle_ = DT_CENTER | DT_SINGLELINE;
  cxyFixed_.cy = 12;
}

CProgressUI::~CProgressUI() = default;

const wchar_t* CProgressUI::GetClass() const { return L"Progress"; }

void* CProgressUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Progress") == 0) return static_cast<CProgressUI*>(this);
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  Invalidate();
}

void CProgressUI::SetMinValue(int value) {
  min_ = value;
  Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
  max_ = value;
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  if (value > max_) value = max_;
  if (value < min_) value = min_;
  const bool changed = value != value_;
  value_ = value;
  Invalidate();
  if (changed && manager_) manager_->NotifyControlChange(this, ControlChange::kValue);
}

void CProgressUI::SetForeImage(const wchar_t* description) { SetImageDescription(progressImage_, description); }

void CProgressUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  if (AttributeIs(name, L"foreimage")) {
    SetForeImage(value);
  } else if (AttributeIs(name, L"hor")) {
    SetHorizontal(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"min")) {
    SetMinValue(AttributeInt(value));
  } else if (AttributeIs(name, L"max")) {
    SetMaxValue(AttributeInt(value));
  } else if (AttributeIs(name, L"value")) {
    SetValue(AttributeInt(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CProgressUI::PaintStatusImage(HDC dc) {
  // A range that is empty or upside down would divide by zero or draw
  // backwards; the corrections stay.
  if (min_ >= max_) {
    if (min_ == 0x7FFFFFFF) --min_;
    max_ = min_ + 1;
  }
  if (value_ > max_) value_ = max_;
  if (value_ < min_) value_ = min_;

  // 64-bit products: a wide bar times a large range must not wrap around.
  const long long width = rcItem_.GetWidth();
  const long long height = rcItem_.GetHeight();
  const long long range = static_cast<long long>(max_) - min_;
  CUIRect dest;
  if (horizontal_) {
    dest = CUIRect(0, 0, static_cast<int>(width * (static_cast<long long>(value_) - min_) / range),
                   static_cast<int>(height));
  } else {
    dest = CUIRect(0, static_cast<int>(height * (static_cast<long long>(max_) - value_) / range),
                   static_cast<int>(width), static_cast<int>(height));
  }
  // Parse and load the description first: its own dest would overwrite the
  // one written here.
  if (!CRenderer::DrawImageSpec(nullptr, manager_, rcItem_, rcPaint_, progressImage_) || !progressImage_.image) {
    return;
  }
  progressImage_.dest = dest;
  progressImage_.destInPixels = true;  // worked out from the laid-out item
  // An empty part (the value at the minimum) draws nothing.
  if (dest.IsEmpty()) return;
  DrawImage(dc, progressImage_);
}

}  // namespace SkinUI

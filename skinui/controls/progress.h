#pragma once
// CProgressUI: a label whose foreground image is cut to the share of the
// value between minimum and maximum, growing to the right, or upwards when
// "hor" is not "true". The track is the control's background image.
//
// Attributes: foreimage, hor, min, max, value; the rest goes to CLabelUI.
#include "skinui/controls/label.h"

namespace SkinUI {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  ~CProgressUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintStatusImage(HDC dc) override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetMinValue() const { return min_; }
  void SetMinValue(int value);
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int value);
  int GetValue() const { return value_; }
  // Limited to the maximum, then to the minimum.
  void SetValue(int value);
  void SetForeImage(const wchar_t* description);
  const CUIString& GetForeImage() const { return progressImage_.drawString; }
  // Where the last paint put the filled part, relative to the item.
  const CUIRect& GetForeDest() const { return progressImage_.dest; }

 private:
  bool horizontal_ = true;
  int max_ = 100;
  int min_ = 0;
  int value_ = 0;
  ImageDrawInfo progressImage_;
};

}  // namespace SkinUI

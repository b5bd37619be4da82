#pragma once
// Label text drawn through GDI+ with a gradient fill, and optionally a glow,
// an outline and a drop shadow. Labels use it only when "enabledeffect" is
// set; every other text goes through the render engine's GDI text routines.
//
// GDI+ needs a running session on the calling thread's process; each label
// holds one GdiplusSession for its whole life, so that drawing never depends
// on some other object having started GDI+. The session starts when the
// label's effect is turned on: gdiplus.dll is loaded on first use, and a
// skin without effect text never maps it.
#include <windows.h>

#include "skinui/base/ui_string.h"

namespace SkinUI {

class IRenderResources;

// At most one GdiplusStartup, made by the first Start, undone by the
// matching GdiplusShutdown. A session whose start-up failed shuts nothing
// down, is not tried again and reports itself not running.
class GdiplusSession {
 public:
  GdiplusSession() = default;
  ~GdiplusSession();
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

  // Starts GDI+ on the first call; answers whether it runs.
  bool Start();
  bool IsRunning() const { return running_; }

 private:
  ULONG_PTR token_ = 0;
  bool tried_ = false;
  bool running_ = false;
};

// What a label keeps for its effect text. Colours are 0xAARRGGBB.
struct TextEffectSettings {
  float luminousFuzzy = 3.0f;      // glow width in pixels
  int gradientLength = 0;          // 0: the height of the text rectangle
  int gradientAngle = 0;           // degrees; 0 runs top to bottom, 90 left to right
  bool enabled = false;
  bool luminous = false;
  bool stroke = false;
  bool shadow = false;
  DWORD gradientEndColor = 0xFFFFFFFF;  // 0xFFFFFFFF: the text colour alone
  DWORD shadowColorA = 0xFF000000;
  DWORD shadowColorB = 0xFFFFFFFF;      // 0xFFFFFFFF: shadow colour A alone
  DWORD strokeColor = 0;
  float shadowOffsetX = 0.0f;
  float shadowOffsetY = 0.0f;
};

// Draws `text` (language tokens already replaced by the caller) in the
// manager's font `font` into `rc`: DT_CENTER/DT_RIGHT pick the horizontal
// alignment, DT_VCENTER/DT_BOTTOM the vertical one, DT_SINGLELINE keeps it
// on one line, DT_END_ELLIPSIS trims. Draws nothing without a running GDI+
// session, a device context or text.
void DrawEffectText(HDC dc, IRenderResources* resources, const RECT& rc, const wchar_t* text, DWORD textColor, int font,
                    UINT style, const TextEffectSettings& settings);

}  // namespace SkinUI

#pragma once
// Skin images come in sets drawn for screens of different DPI. The skin names
// an image once, as drawn for 96 DPI ("res\common\closebtn.png"); the same
// picture drawn 1.5 and 2 times larger is stored under the same name below a
// folder that names the set:
//   res/common/closebtn.png          the 1x set (96 DPI), the name the skin uses
//   @1.5x/res/common/closebtn.png    the 1.5x set (144 DPI)
//   @2x/res/common/closebtn.png      the 2x set (192 DPI)
// A picture of w x h pixels at 1x is ScaleByDpi(w, set DPI) x
// ScaleByDpi(h, set DPI) in a larger set (tools/skin_art draws them so).
//
// A window takes the smallest set drawn for its DPI or more, so images are
// only ever shrunk, never enlarged into blur: up to 96 DPI the 1x set, up to
// 144 the 1.5x set, above that the 2x set (above 192 that one is enlarged, as
// no larger set exists). A set that lacks an image falls back to the next
// larger set, then to 1x, so a skin without scaled images still works.
#include <windows.h>

#include <string>

namespace SkinUI {

// The sets, as the DPI each is drawn for, smallest first.
constexpr UINT kImageSetDpis[] = {96, 144, 192};

// The DPI of the set a window at `dpi` draws with (96, 144 or 192). An
// unknown DPI (0) takes the 1x set.
UINT ImageSetForDpi(UINT dpi);

// The name of `name` (a 1x skin image name) in the set drawn for `setDpi`:
// the name itself for 96, else the set's folder in front of it.
std::wstring ImageNameInSet(const wchar_t* name, UINT setDpi);

}  // namespace SkinUI

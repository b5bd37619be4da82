#pragma once
// The image attribute language: a bare image name, or key='value' pairs
//   file='res\a.png' dest='84,2,100,18' corner='2,2,2,2' fade='128'
// separated by single spaces. A pair that is not well formed (no '=', no
// apostrophes, no closing apostrophe) ends the parse; what came before stays.
#include <windows.h>

#include "skinui/base/ui_geometry.h"
#include "skinui/base/ui_string.h"

namespace SkinUI {

struct ImageAttribute {
  CUIString name;          // the whole text, unless file, res or color gave one
  CUIString resourceType;  // restype, or the colour type after color
  bool typed = false;      // res or color was given: the type takes part in the lookup
  DWORD mask = 0;
  CUIRect dest;
  CUIRect source;
  CUIRect corners;
  BYTE fade = 255;
  bool hole = false;
  bool tiledX = false;
  bool tiledY = false;
  bool useHsl = false;
};

// Never reads past the terminator of `text`; null reads as empty.
ImageAttribute ParseImageAttribute(const wchar_t* text);

}  // namespace SkinUI

#pragma once
// The process-wide state of the paint managers, in one place: the live
// managers, the tables shared between windows, the shared default font and
// the HSL adjustment (where skin files come from is SkinSource's, the
// language strings are LanguageStrings'). Used by the
// manager's own sources only; UI thread, no locks.
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "skinui/render/render_types.h"
#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"

namespace SkinUI {

struct ManagedFont {
  Utils::UniqueFont handle;
  FontEntry info;  // info.font is handle.Get(); info.size is the skin's size
  // The DPI the handle was made for; 0 for a font whose size is already in
  // pixels (the system's GUI font), which no DPI changes.
  UINT dpi = 96;
};

struct ManagerProcessState {
  // Live managers in creation order; the message loop walks them.
  std::vector<CUIManager*> managers;

  // Entries declared shared, or added by a manager that forces sharing.
  FontTable sharedFonts;
  std::unordered_map<std::wstring, ImagePtr> sharedImages;
  // Shared entries replaced or removed by any manager: controls of every
  // window may still point at them, so they go with the last manager.
  std::vector<ImagePtr> retiredSharedImages;
  int liveManagers = 0;  // constructed and not yet destroyed
  std::unordered_map<std::wstring, std::wstring> sharedAttributeLists;

  // From the system's GUI font, made when the first manager is constructed.
  std::unique_ptr<ManagedFont> defaultFont;

  short hue = 180;
  short saturation = 100;
  short lightness = 100;
  bool hslAdjusting = false;
};

ManagerProcessState& ProcessState();

// The face name a font made from `face` carries: cut to the 31 characters
// GDI takes, or the GUI font's face when `face` is empty. Looking a font up
// by face compares with this.
std::wstring FontFaceName(const wchar_t* face);

// A font like the system's GUI font with the given face, size and styles,
// the size (pixels at 96 DPI) scaled to `dpi` (0: taken as pixels as it is);
// null when the system cannot make it.
std::unique_ptr<ManagedFont> MakeManagedFont(const wchar_t* face, int size, bool bold,
                                             bool underline, bool italic, UINT dpi);

// Makes `font` again for `dpi` when it was made for another; the entry stays
// where it is (controls and tables point at it) and the old handle is
// released. False when the new font cannot be made: the old one stays.
bool RescaleManagedFont(ManagedFont& font, UINT dpi);

}  // namespace SkinUI

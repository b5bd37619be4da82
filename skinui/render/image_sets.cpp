// Choosing a set of skin images for a DPI, and the names in each set.
#include "skinui/render/image_sets.h"

namespace SkinUI {

UINT ImageSetForDpi(UINT dpi) {
  for (UINT set : kImageSetDpis) {
    if (dpi <= set) return set;
  }
  return kImageSetDpis[sizeof(kImageSetDpis) / sizeof(kImageSetDpis[0]) - 1];
}

std::wstring ImageNameInSet(const wchar_t* name, UINT setDpi) {
  std::wstring scaled = name ? name : L"";
  switch (setDpi) {
    case 144: return L"@1.5x/" + scaled;
    case 192: return L"@2x/" + scaled;
    default: return scaled;
  }
}

}  // namespace SkinUI

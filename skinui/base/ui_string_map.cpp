/*
 * Hashes CUIStringMap keys; "ab" gives 98, then 98 * 33 + 97 = 3331.
 */
#include "skinui/base/ui_string_map.h"

#include <wchar.h>

namespace SkinUI {

unsigned UIStringHash(const wchar_t* key) {
  unsigned h = 0;
  if (!key) return h;
  for (size_t i = wcslen(key); i > 0; --i) h = h * 33 + static_cast<unsigned>(key[i - 1]);
  return h;
}

}  // namespace SkinUI

// The process-wide state of the paint managers and the fonts made from the
// system's GUI font.
#include "skinui/core/ui_manager_state.h"

#include <cwchar>

#include "skinui/base/dpi_scale.h"
#include "skinui/render/renderer.h"

namespace SkinUI {

// Made on the first call and kept until the process ends; every manager's source reaches it
// through here.
ManagerProcessState& ProcessState() {
  static ManagerProcessState state;
  return state;
}

void ImageEntryRelease::operator()(ImageEntry* entry) const {
  // Null entries are skipped; others go back to the renderer.
  if (entry) CRenderer::ReleaseImageEntry(entry, true);
}

namespace {

LOGFONTW GuiFont() {
  LOGFONTW lf = {};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  return lf;
}

}  // namespace

std::wstring FontFaceName(const wchar_t* face) {
  // Cut at 31 characters, or earlier at the terminator, matching what fits in lfFaceName.
  if (face && *face) return std::wstring(face, ::wcsnlen(face, LF_FACESIZE - 1));
  return GuiFont().lfFaceName;
}

std::unique_ptr<ManagedFont> MakeManagedFont(const wchar_t* face, int size, bool bold,
                                             bool underline, bool italic, UINT dpi) {
  LOGFONTW lf = GuiFont();
  const std::wstring faceName = FontFaceName(face);
  std::wcsncpy(lf.lfFaceName, faceName.c_str(), LF_FACESIZE - 1);
  // wcsncpy leaves no terminator when the face has exactly 31 characters.
  lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = -ScaleByDpi(size, dpi);
  // GDI takes weights up to 1000; the GUI font's 400 plus 700 would exceed it.
  if (bold) lf.lfWeight = lf.lfWeight + FW_BOLD > 1000 ? 1000 : lf.lfWeight + FW_BOLD;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfItalic = italic ? TRUE : FALSE;
  Utils::UniqueFont handle(::CreateFontIndirectW(&lf));
  if (!handle) return nullptr;
  auto font = std::make_unique<ManagedFont>();
  // The raw handle is copied before the move; it is the same handle afterwards, now owned by the
  // entry.
  font->info.font = handle.Get();
  font->info.faceName = lf.lfFaceName;
  font->info.size = size;
  font->info.bold = bold;
  font->info.underline = underline;
  font->info.italic = italic;
  font->handle = std::move(handle);
  font->dpi = dpi;
  return font;
}

bool RescaleManagedFont(ManagedFont& font, UINT dpi) {
  // Pixel-sized fonts (dpi 0) and fonts already made for this DPI stay untouched.
  if (font.dpi == 0 || font.dpi == dpi) return true;
  const FontEntry& was = font.info;
  // Rebuilt from the skin's size in info, not the current pixel height, so repeated DPI changes do
  // not compound rounding.
  std::unique_ptr<ManagedFont> fresh =
      MakeManagedFont(was.faceName.GetData(), was.size, was.bold, was.underline, was.italic, dpi);
  if (!fresh) return false;
  // The moves release the old handle.
  font.handle = std::move(fresh->handle);
  font.info = std::move(fresh->info);
  font.dpi = dpi;
  return true;
}

}  // namespace SkinUI

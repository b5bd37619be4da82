// The window-wide resources a skin declares: fonts, images, default attribute
// lists, window attributes; and the process-wide language strings and HSL
// values.
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "skinui/base/attribute_values.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/core/control.h"
#include "skinui/base/language_strings.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "skinui/core/ui_manager_state.h"
#include "skinui/core/ui_manager_surfaces.h"

namespace SkinUI {
namespace {

// Turns a font id into its table key, e.g. id 12 becomes L"12"; the own and shared font tables are
// both keyed this way.
std::wstring FontKey(int id) { return std::to_wstring(id); }

}  // namespace

// ---- Fonts ------------------------------------------------------------------

ManagedFont* CUIManager::FindFont(int id) const {
  // A negative id finds nothing, so GetFont and GetFontInfo fall back to the default font.
  if (id < 0) return nullptr;
  const std::wstring key = FontKey(id);
  // The window's own table is searched first, so an own font shadows a shared font with the same
  // id.
  auto own = fonts_.find(key);
  if (own != fonts_.end()) return own->second.get();
  const FontTable& shared = ProcessState().sharedFonts;
  auto it = shared.find(key);
  return it == shared.end() ? nullptr : it->second.get();
}

FontEntry* CUIManager::FillMetrics(FontEntry* entry) {
  // Without a window DC nothing is measured and `hasMetrics` stays false, so the next call tries
  // again. An entry that already has metrics is returned as it is.
  if (!entry || entry->hasMetrics || !surfaces_->windowDC || !entry->font) return entry;
  HDC dc = surfaces_->windowDC.Get();
  // The font is selected into the window DC so that GetTextMetricsW measures this font and not
  // whatever the DC held.
  Utils::ScopedSelect select(dc, entry->font);
  if (::GetTextMetricsW(dc, &entry->metrics)) entry->hasMetrics = true;
  return entry;
}

HFONT CUIManager::AddFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                          bool shared) {
  // The font is made at the window's current DPI. If it cannot be made, both tables are left as
  // they were.
  std::unique_ptr<ManagedFont> font = MakeManagedFont(face, size, bold, underline, italic, dpi_);
  if (!font) return nullptr;
  HFONT handle = font->info.font;
  // `forceShared_` redirects every font into the process-wide table, whatever `shared` says.
  FontTable& table = shared || forceShared_ ? ProcessState().sharedFonts : fonts_;
  // A font already stored under this id is replaced, and its ManagedFont is destroyed.
  table[FontKey(id)] = std::move(font);
  return handle;
}

// Unlike the lookup by face, this one never answers null while a default font exists: an unknown
// or negative id gives the default font's handle.
HFONT CUIManager::GetFont(int id) {
  ManagedFont* font = FindFont(id);
  if (font) return font->info.font;
  FontEntry* fallback = GetDefaultFontInfo();
  return fallback ? fallback->font : nullptr;
}

HFONT CUIManager::GetFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) {
  if (!face) return nullptr;
  // Entries carry the face as the font was made with it, so a longer name
  // is cut the same way before it is compared.
  const std::wstring stored = FontFaceName(face);
  auto matches = [&](const ManagedFont& f) {
    return f.info.faceName == stored.c_str() && f.info.size == size && f.info.bold == bold &&
           f.info.underline == underline && f.info.italic == italic;
  };
  // This is a linear search of the own table and then the shared one. With no match the answer is
  // null, not the default font.
  for (const auto& entry : fonts_) {
    if (matches(*entry.second)) return entry.second->info.font;
  }
  for (const auto& entry : ProcessState().sharedFonts) {
    if (matches(*entry.second)) return entry.second->info.font;
  }
  return nullptr;
}

FontEntry* CUIManager::GetFontInfo(int id) {
  ManagedFont* font = FindFont(id);
  // Metrics are filled lazily on the first request for them; an unknown id gets the default font's
  // entry.
  return font ? FillMetrics(&font->info) : GetDefaultFontInfo();
}

FontEntry* CUIManager::GetFontInfo(HFONT handle) {
  // A null handle, or one found in neither table, gives the default font's entry.
  if (handle) {
    for (const auto& entry : fonts_) {
      if (entry.second->info.font == handle) return FillMetrics(&entry.second->info);
    }
    for (const auto& entry : ProcessState().sharedFonts) {
      if (entry.second->info.font == handle) return FillMetrics(&entry.second->info);
    }
  }
  return GetDefaultFontInfo();
}

FontEntry* CUIManager::GetDefaultFontInfo() {
  // A window's own default font takes precedence over the process-wide one. The answer is null
  // only when neither is set.
  if (defaultFont_) return FillMetrics(&defaultFont_->info);
  ManagedFont* shared = ProcessState().defaultFont.get();
  // Metrics depend on the device context, so the shared entry is measured by
  // whichever manager asks first; all of them paint on the same screen.
  return shared ? FillMetrics(&shared->info) : nullptr;
}

void CUIManager::SetDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic,
                                bool shared) {
  std::unique_ptr<ManagedFont> font = MakeManagedFont(face, size, bold, underline, italic, dpi_);
  // If the font cannot be made, the previous default stays in force.
  if (!font) return;
  if (shared || forceShared_) {
    ProcessState().defaultFont = std::move(font);
  } else {
    defaultFont_ = std::move(font);
  }
}

// Only the window's own fonts go. Shared fonts stay, and GetDefaultFontInfo then falls back to the
// shared default.
void CUIManager::RemoveAllFonts() {
  fonts_.clear();
  defaultFont_.reset();
}

// ---- Images -----------------------------------------------------------------
//
// Entries are loaded for the window's DPI, from its image set (image_sets.h).
// When the DPI changes, the bitmaps loaded for the old one are released at
// once, and each entry is loaded again for the new DPI when it is next asked
// for. The records themselves stay: controls point at them.

namespace {

// The record stays (controls point at it); its pixels go, and it is loaded
// again when it is next asked for.
void ReleasePixels(ImageEntry* entry) {
  CRenderer::ReleaseImageEntry(entry, false);
  // `loadedFor` 0 never equals a window's DPI, because SetDpi maps 0 to kBaseDpi. GetImage
  // therefore reloads this record the next time it is asked for.
  entry->loadedFor = 0;
}

}  // namespace

ImageEntry* CUIManager::FindImage(const wchar_t* name) const {
  if (!name) return nullptr;
  // Own entries shadow shared entries of the same name.
  auto own = images_.find(name);
  if (own != images_.end()) return own->second.get();
  const auto& shared = ProcessState().sharedImages;
  auto it = shared.find(name);
  return it == shared.end() ? nullptr : it->second.get();
}

ImagePtr CUIManager::LoadImageForDpi(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHsl) const {
  // A name that starts with a digit, together with a type, is a numeric
  // resource id: "#n" is how the resource functions take one as text.
  std::wstring lookup = name;
  // The prefix is added only with a non-empty type other than the colour type. For example, "123"
  // with type "PNG" is looked up as "#123", while "123" without a type stays a plain name.
  if (type && *type && std::wcscmp(type, CRenderer::kColorType) != 0 && std::iswdigit(name[0])) {
    lookup = L"#" + lookup;
  }
  ImagePtr image(CRenderer::LoadImageEntry(lookup.c_str(), type, mask, dpi_));
  if (!image) return nullptr;
  // The load parameters are stored on the entry so that GetImage can reload the same record later
  // for another DPI.
  image->mask = mask;
  image->useHsl = useHsl;
  image->resourceType = type ? type : L"";
  if (useHsl && image->bits && image->width > 0 && image->height > 0) {
    // The size assumes four bytes per pixel, e.g. 16x16 gives 1024 bytes. sourceBits holds the
    // pixels as loaded, before any HSL adjustment.
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    image->sourceBits.reset(new BYTE[bytes]);
    std::memcpy(image->sourceBits.get(), image->bits, bytes);
    const ManagerProcessState& state = ProcessState();
    // A new image matches the HSL state already in force, so it is not drawn unadjusted next to
    // images that are adjusted.
    if (state.hslAdjusting) {
      CRenderer::AdjustImageHsl(true, image.get(), state.hue, state.saturation, state.lightness);
    }
  }
  return image;
}

const ImageEntry* CUIManager::GetImage(const wchar_t* name) {
  ImageEntry* entry = FindImage(name);
  // A missing entry gives null, which lets GetImageEx fall back to AddImage. An entry already
  // loaded for this DPI is returned without any work.
  if (!entry || entry->loadedFor == dpi_) return entry;
  // Drawn for another DPI, or released at a change of DPI: the same record
  // takes the picture of this window's set, with the parameters it was
  // first loaded with.
  const wchar_t* type = entry->resourceType.IsEmpty() ? nullptr : entry->resourceType.GetData();
  ImagePtr fresh = LoadImageForDpi(name, type, entry->mask, entry->useHsl);
  // If the reload fails, the caller gets null and the record keeps whatever it held.
  if (!fresh) return nullptr;
  // The record's address stays the same, so controls that point at it see the new pixels. When
  // `fresh` is destroyed, ImageEntryRelease gives the old bitmap back to the renderer.
  std::swap(*entry, *fresh);  // `fresh` takes the old bitmap away
  return entry;
}

const ImageEntry* CUIManager::GetImageEx(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHsl) {
  const ImageEntry* image = GetImage(name);
  // An image is loaded only on a cache miss. The new entry goes into the window's own table unless
  // `forceShared_` is set.
  return image ? image : AddImage(name, type, mask, useHsl, false);
}

const ImageEntry* CUIManager::AddImage(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHsl,
                                       bool shared) {
  // Null and empty names are refused before anything is loaded.
  if (!name || !*name) return nullptr;
  ImagePtr image = LoadImageForDpi(name, type, mask, useHsl);
  // If the load fails, an existing entry of the same name is kept unchanged.
  if (!image) return nullptr;
  ManagerProcessState& state = ProcessState();
  const bool toShared = shared || forceShared_;
  auto& table = toShared ? state.sharedImages : images_;
  ImagePtr& slot = table[name];
  // Controls may still point at the entry being replaced; those of any
  // window when it is shared.
  if (slot) (toShared ? state.retiredSharedImages : retiredImages_).push_back(std::move(slot));
  slot = std::move(image);
  return slot.get();
}

void CUIManager::ReleaseImagesFor(UINT dpi) {
  auto release = [dpi](ImageEntry* entry) {
    // Only entries drawn at the given DPI lose their pixels. Entries already released, or loaded
    // for another DPI, are left alone.
    if (entry && entry->loadedFor == dpi) ReleasePixels(entry);
  };
  for (auto& entry : images_) release(entry.second.get());
  for (auto& entry : retiredImages_) release(entry.get());
  // Shared entries serve every window: they stay while another window still
  // draws at the old DPI.
  ManagerProcessState& state = ProcessState();
  for (const CUIManager* manager : state.managers) {
    // Example: two windows at 96 DPI, one of which moves to 144. That window's own entries are
    // released, but the shared ones are kept because the other window still draws at 96.
    if (manager != this && manager->dpi_ == dpi) return;
  }
  for (auto& entry : state.sharedImages) release(entry.second.get());
  for (auto& entry : state.retiredSharedImages) release(entry.get());
}

bool CUIManager::RemoveImage(const wchar_t* name, bool shared) {
  if (!name) return false;
  ManagerProcessState& state = ProcessState();
  auto& table = shared ? state.sharedImages : images_;
  auto it = table.find(name);
  if (it == table.end()) return false;
  (shared ? state.retiredSharedImages : retiredImages_).push_back(std::move(it->second));
  table.erase(it);
  return true;
}

void CUIManager::TrimImagesAtNextPaint() {
  // Clearing the set makes sure that only images drawn by the coming whole-window paint count as
  // drawn.
  trimImages_ = true;
  drawnImages_.clear();
  Invalidate();
}

void CUIManager::ImageDrawn(const ImageEntry* image) {
  // Only draws that happen inside a paint while trimming is pending are recorded. Draws outside a
  // paint are ignored.
  if (trimImages_ && painting_ && image) drawnImages_.insert(image);
}

void CUIManager::ReleaseImagesNotDrawn() {
  // The flag is reset first, so the trim covers exactly one paint.
  trimImages_ = false;
  for (auto& entry : images_) {
    ImageEntry* image = entry.second.get();
    // Only the window's own table is trimmed; retired and shared entries keep their pixels.
    // Entries already released are skipped.
    if (image && image->loadedFor != 0 && !drawnImages_.count(image)) ReleasePixels(image);
  }
  // The set is emptied so that it keeps no pointers to entries that may be retired or removed
  // later.
  drawnImages_.clear();
}

void CUIManager::RemoveAllImages() {
  // Both the live and the retired entries are destroyed here, and each gives its bitmap back
  // through ImageEntryRelease. Shared images are left alone.
  images_.clear();
  retiredImages_.clear();
}

// ---- Default attribute lists and window custom attributes -------------------

void CUIManager::AddDefaultAttributeList(const wchar_t* className, const wchar_t* list, bool shared) {
  if (!className || !*className) return;
  auto& table = shared || forceShared_ ? ProcessState().sharedAttributeLists : attributeLists_;
  // A null list is stored as an empty one. A later call for the same class replaces the earlier
  // list.
  table[className] = list ? list : L"";
}

const wchar_t* CUIManager::GetDefaultAttributeList(const wchar_t* className) const {
  if (!className) return nullptr;
  auto own = attributeLists_.find(className);
  // The returned pointer points into the stored string, so it stays valid only until that class's
  // entry is replaced or removed.
  if (own != attributeLists_.end()) return own->second.c_str();
  const auto& shared = ProcessState().sharedAttributeLists;
  auto it = shared.find(className);
  return it == shared.end() ? nullptr : it->second.c_str();
}

// Only the window's own lists are removed; shared lists stay visible through
// GetDefaultAttributeList.
void CUIManager::RemoveAllDefaultAttributeLists() { attributeLists_.clear(); }

void CUIManager::AddWindowCustomAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name || !*name || !value || !*value) return;
  // A second value for a name already present is ignored, not merged.
  if (GetWindowCustomAttribute(name)) return;  // the first value stays
  customAttributes_.emplace_back(name, value);
}

const wchar_t* CUIManager::GetWindowCustomAttribute(const wchar_t* name) const {
  if (!name) return nullptr;
  // The search is a linear scan in insertion order, with names compared case-sensitively.
  for (const auto& attribute : customAttributes_) {
    if (attribute.first == name) return attribute.second.c_str();
  }
  return nullptr;
}

void CUIManager::RemoveAllWindowCustomAttributes() { customAttributes_.clear(); }

// ---- Window attributes ------------------------------------------------------

void CUIManager::SetWindowAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  // A null value is treated as empty. An unrecognised name with an empty value is then dropped by
  // AddWindowCustomAttribute.
  if (!value) value = L"";
  // Names are matched ignoring case, except "noactivate", "layeredopacity" and "layeredimage",
  // which must match exactly.
  auto is = [name](const wchar_t* known) { return _wcsicmp(name, known) == 0; };
  if (is(L"size")) {
    const SIZE size = AttributeSize(value);
    SetInitSize(size.cx, size.cy);
  } else if (is(L"sizebox")) {
    SetSizeBox(AttributeRect(value));
  } else if (is(L"caption")) {
    SetCaptionRect(AttributeRect(value));
  } else if (is(L"roundcorner")) {
    const SIZE corner = AttributeSize(value);
    SetRoundCorner(corner.cx, corner.cy);
  } else if (is(L"mininfo")) {
    const SIZE minimum = AttributeSize(value);
    SetMinInfo(minimum.cx, minimum.cy);
  } else if (is(L"maxinfo")) {
    const SIZE maximum = AttributeSize(value);
    SetMaxInfo(maximum.cx, maximum.cy);
  } else if (is(L"showdirty")) {
    SetShowUpdateRect(AttributeIsTrue(value));
  } else if (std::wcscmp(name, L"noactivate") == 0) {
    SetNoActivate(AttributeIsTrue(value));
  } else if (is(L"opacity")) {
    // The number is cast to BYTE, so it is taken modulo 256; for example, 300 becomes 44.
    SetOpacity(static_cast<BYTE>(AttributeInt(value)));
  } else if (std::wcscmp(name, L"layeredopacity") == 0) {
    // This value is only stored; the window's look is left untouched, in line with IsLayered
    // always being false.
    layeredOpacity_ = static_cast<BYTE>(AttributeInt(value));
  } else if (std::wcscmp(name, L"layeredimage") == 0) {
    layeredImage_ = value;
  } else if (is(L"disabledfontcolor")) {
    SetDefaultDisabledColor(AttributeColor(value, false));
  } else if (is(L"defaultfontcolor")) {
    SetDefaultFontColor(AttributeColor(value, false));
  } else if (is(L"linkfontcolor")) {
    SetDefaultLinkFontColor(AttributeColor(value, false));
  } else if (is(L"linkhoverfontcolor")) {
    SetDefaultLinkHoverFontColor(AttributeColor(value, false));
  } else if (is(L"selectedcolor")) {
    SetDefaultSelectedBkColor(AttributeColor(value, false));
  } else {
    // Any name not recognised above is kept as a custom attribute, under the first-value-stays
    // rule.
    AddWindowCustomAttribute(name, value);
  }
}

// The window's lengths are kept as the skin writes them (96 DPI) and answered
// in pixels at the window's DPI.
SIZE CUIManager::GetInitSize() const { return ScaleSizeByDpi(initSize_, dpi_); }
// The size is stored unscaled. With a root already attached, the window is not resized here; the
// value is only kept.
void CUIManager::SetInitSize(int cx, int cy) {
  initSize_ = SIZE{cx, cy};
  if (!root_ && window_ && ::IsWindow(window_)) {
    // The size is scaled to the current DPI, e.g. 800x600 becomes 1200x900 at 144 DPI. The flags
    // keep the window's position and z order and do not activate it.
    const SIZE size = GetInitSize();
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}
RECT CUIManager::GetSizeBox() const { return ScaleRectByDpi(sizeBox_, dpi_); }
void CUIManager::SetSizeBox(const RECT& rc) { sizeBox_ = rc; }
RECT CUIManager::GetCaptionRect() const { return ScaleRectByDpi(caption_, dpi_); }
void CUIManager::SetCaptionRect(const RECT& rc) { caption_ = rc; }
SIZE CUIManager::GetRoundCorner() const { return ScaleSizeByDpi(roundCorner_, dpi_); }
void CUIManager::SetRoundCorner(int cx, int cy) { roundCorner_ = SIZE{cx, cy}; }
SIZE CUIManager::GetMinInfo() const { return ScaleSizeByDpi(minInfo_, dpi_); }
void CUIManager::SetMinInfo(int cx, int cy) { minInfo_ = SIZE{cx, cy}; }
SIZE CUIManager::GetMaxInfo() const { return ScaleSizeByDpi(maxInfo_, dpi_); }
void CUIManager::SetMaxInfo(int cx, int cy) { maxInfo_ = SIZE{cx, cy}; }
bool CUIManager::IsShowUpdateRect() const { return showUpdateRect_; }
void CUIManager::SetShowUpdateRect(bool show) { showUpdateRect_ = show; }
bool CUIManager::IsNoActivate() const { return noActivate_; }
void CUIManager::SetNoActivate(bool noActivate) { noActivate_ = noActivate; }
BYTE CUIManager::GetOpacity() const { return opacity_; }
void CUIManager::SetOpacity(BYTE opacity) {
  opacity_ = opacity;
  // Without a live window the value is only stored.
  if (!window_ || !::IsWindow(window_)) return;
  const LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
  // WS_EX_LAYERED is added only when it is missing; SetLayeredWindowAttributes takes effect only
  // on a window with that style.
  if ((style & WS_EX_LAYERED) == 0) ::SetWindowLongPtrW(window_, GWL_EXSTYLE, style | WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(window_, 0, opacity, LWA_ALPHA);
}
bool CUIManager::IsLayered() const { return false; }
BYTE CUIManager::GetLayeredOpacity() const { return layeredOpacity_; }
const wchar_t* CUIManager::GetLayeredImage() const { return layeredImage_.c_str(); }
bool CUIManager::IsOffscreenPainting() const { return offscreenPaint_; }
void CUIManager::SetOffscreenPainting(bool offscreen) {
  offscreenPaint_ = offscreen;
  // Switching off drops the offscreen surfaces at once. Switching on creates nothing here.
  if (!offscreen) surfaces_->DiscardOffscreen();
}
bool CUIManager::IsForceSharedResources() const { return forceShared_; }
void CUIManager::SetForceSharedResources(bool force) { forceShared_ = force; }
int CUIManager::GetHoverTime() const { return hoverTime_; }
void CUIManager::SetHoverTime(int ms) { hoverTime_ = ms; }
int CUIManager::GetTooltipWindowWidth() const { return tooltipWidth_; }
void CUIManager::SetTooltipWindowWidth(int width) {
  tooltipWidth_ = width;
  // A negative width is stored but not sent. The width is also not sent while no tool tip window
  // exists.
  if (surfaces_->tooltip && width >= 0) ::SendMessageW(surfaces_->tooltip.Get(), TTM_SETMAXTIPWIDTH, 0, width);
}

DWORD CUIManager::GetDefaultDisabledColor() const { return disabledColor_; }
void CUIManager::SetDefaultDisabledColor(DWORD color) { disabledColor_ = color; }
DWORD CUIManager::GetDefaultFontColor() const { return fontColor_; }
void CUIManager::SetDefaultFontColor(DWORD color) { fontColor_ = color; }
DWORD CUIManager::GetDefaultLinkFontColor() const { return linkColor_; }
void CUIManager::SetDefaultLinkFontColor(DWORD color) { linkColor_ = color; }
DWORD CUIManager::GetDefaultLinkHoverFontColor() const { return linkHoverColor_; }
void CUIManager::SetDefaultLinkHoverFontColor(DWORD color) { linkHoverColor_ = color; }
DWORD CUIManager::GetDefaultSelectedBkColor() const { return selectedColor_; }

UINT CUIManager::GetDpi() const { return dpi_; }

UINT CUIManager::DpiOfWindow(HWND window) {
  // The search runs linearly over the live managers; a null window or a window no manager paints
  // gives 0.
  if (!window) return 0;
  for (const CUIManager* manager : ProcessState().managers) {
    if (manager->window_ == window) return manager->dpi_;
  }
  return 0;
}

void CUIManager::SetDpi(UINT dpi) {
  // 0 is read as the base DPI. The same value as now changes nothing, so no images are released
  // and no fonts are re-made.
  if (dpi == 0) dpi = kBaseDpi;
  if (dpi == dpi_) return;
  const UINT old = dpi_;
  // dpi_ takes the new value before the fonts are re-made, because RescaleManagedFont and later
  // image loads read it. ReleaseImagesFor compares against the old value it is passed.
  dpi_ = dpi;
  ReleaseImagesFor(old);
  // Fonts of the old scale go; controls keep their font ids, and the shared
  // fonts follow the window whose scale changed.
  for (auto& entry : fonts_) RescaleManagedFont(*entry.second, dpi_);
  if (defaultFont_) RescaleManagedFont(*defaultFont_, dpi_);
  // Shared fonts are re-made at this window's DPI, which also changes them for every other window.
  for (auto& entry : ProcessState().sharedFonts) RescaleManagedFont(*entry.second, dpi_);
  // Without a tree, only the fonts and images change.
  if (!root_) return;
  // Everything is measured and placed again; the tree itself stays.
  root_->FindControl(
      [](CControlUI* control, void*) -> CControlUI* {
        control->DpiChanged();
        // Returning null never ends the search; the callback is there only to call DpiChanged on
        // each control visited.
        return nullptr;
      },
      nullptr, 0);
  root_->NeedUpdate();
  NeedUpdate();
  // FALSE asks for a repaint without erasing the background first.
  if (window_ && ::IsWindow(window_)) ::InvalidateRect(window_, nullptr, FALSE);
}
void CUIManager::SetDefaultSelectedBkColor(DWORD color) { selectedColor_ = color; }

// ---- Language strings (the process-wide table) -------------------------------

void CUIManager::AddLanguageString(int id, const wchar_t* text) { LanguageStrings::Add(id, text); }
const wchar_t* CUIManager::GetLanguageString(int id) { return LanguageStrings::Get(id); }
void CUIManager::RemoveAllLanguageStrings() { LanguageStrings::RemoveAll(); }
CUIString CUIManager::ReplaceLanguageTokens(const wchar_t* text) { return LanguageStrings::ReplaceTokens(text); }

// ---- HSL --------------------------------------------------------------------

bool CUIManager::IsHslAdjusting() { return ProcessState().hslAdjusting; }

void CUIManager::GetHsl(short* h, short* s, short* l) {
  const ManagerProcessState& state = ProcessState();
  // Null pointers are skipped, so a caller can ask for any subset of the three values.
  if (h) *h = state.hue;
  if (s) *s = state.saturation;
  if (l) *l = state.lightness;
}

void CUIManager::SetHsl(bool adjust, short h, short s, short l) {
  ManagerProcessState& state = ProcessState();
  // Setting the same state again returns early, which avoids re-adjusting the images and
  // repainting every window.
  if (state.hslAdjusting == adjust && state.hue == h && state.saturation == s && state.lightness == l) return;
  state.hslAdjusting = adjust;
  state.hue = h;
  state.saturation = s;
  state.lightness = l;
  // Shared images are adjusted once, not once per window. Retired entries are not adjusted.
  for (auto& entry : state.sharedImages) {
    if (entry.second->useHsl) CRenderer::AdjustImageHsl(adjust, entry.second.get(), h, s, l);
  }
  for (CUIManager* manager : state.managers) {
    // Only images loaded with useHsl change; every live window's tree is then invalidated so that
    // it repaints with the new colours.
    for (auto& entry : manager->images_) {
      if (entry.second->useHsl) CRenderer::AdjustImageHsl(adjust, entry.second.get(), h, s, l);
    }
    if (manager->root_) manager->root_->Invalidate();
  }
}

}  // namespace SkinUI

#pragma once
// Owners for GDI objects and device contexts, on the model of handle.h: each
// object is released exactly once, on every path, by whoever holds it last,
// and an object selected into a device context is selected out again before
// the scope that selected it ends.
//
//   Utils::UniqueMemoryDC memDC(CreateCompatibleDC(dc));
//   Utils::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, w, h));
//   {
//     Utils::ScopedSelect select(memDC.Get(), bitmap.Get());
//     ...draw into memDC...
//   }  // the previous bitmap is back in memDC; then bitmap, then memDC go
//
// Declare the owner of an object before the ScopedSelect that selects it, so
// that the selection is undone before the object is deleted.
#include <windows.h>

#include <utility>

#include "utils/handle.h"

namespace Utils {

// Fonts, bitmaps, brushes, pens and regions are all deleted by DeleteObject.
template <class T>
struct GdiObjectTraits {
  static T Invalid() { return nullptr; }
  static void Close(T h) { ::DeleteObject(h); }
};
struct MemoryDCTraits {  // CreateCompatibleDC, CreateDCW
  static HDC Invalid() { return nullptr; }
  static void Close(HDC h) { ::DeleteDC(h); }
};

using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;
using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniquePen = UniqueResource<GdiObjectTraits<HPEN>>;
using UniqueRegion = UniqueResource<GdiObjectTraits<HRGN>>;
using UniqueMemoryDC = UniqueResource<MemoryDCTraits>;

// A window's device context from GetDC, given back with ReleaseDC.
class UniqueWindowDC {
 public:
  UniqueWindowDC() = default;
  explicit UniqueWindowDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~UniqueWindowDC() { Reset(); }
  UniqueWindowDC(const UniqueWindowDC&) = delete;
  UniqueWindowDC& operator=(const UniqueWindowDC&) = delete;
  UniqueWindowDC(UniqueWindowDC&& o) noexcept
      : hwnd_(std::exchange(o.hwnd_, nullptr)), dc_(std::exchange(o.dc_, nullptr)) {}
  UniqueWindowDC& operator=(UniqueWindowDC&& o) noexcept {
    if (this != &o) {
      Reset();
      hwnd_ = std::exchange(o.hwnd_, nullptr);
      dc_ = std::exchange(o.dc_, nullptr);
    }
    return *this;
  }

  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }
  void Reset() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
    dc_ = nullptr;
    hwnd_ = nullptr;
  }

 private:
  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
};

// Selects an object into a device context and puts the previous one back when
// the scope ends. A failed selection (or a null object) restores nothing.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc) {
    if (dc_ && object) previous_ = ::SelectObject(dc_, object);
    if (previous_ == HGDI_ERROR) previous_ = nullptr;
  }
  ~ScopedSelect() {
    if (previous_) ::SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

  bool Selected() const { return previous_ != nullptr; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Saves the whole state of a device context (selections, clip, modes, colours)
// and restores it when the scope ends.
class ScopedSaveDC {
 public:
  explicit ScopedSaveDC(HDC dc) : dc_(dc), saved_(dc ? ::SaveDC(dc) : 0) {}
  ~ScopedSaveDC() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  ScopedSaveDC(const ScopedSaveDC&) = delete;
  ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;

 private:
  HDC dc_ = nullptr;
  int saved_ = 0;
};

}  // namespace Utils

#pragma once
// A soft drop shadow for a borderless skinned window: a second, layered,
// click-through popup ("SkinShadowWnd") kept behind its owner and a little
// larger, whose per-pixel-alpha picture is computed from the owner's window
// region (or drawn from a nine-grid image). It follows the owner by
// subclassing the owner's window procedure.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace SkinUI {

struct ImageEntry;

// What the shadow puts on the screen: premultiplied 32-bit pixels (alpha in
// bits 24-31), rows top-down, placed at `origin` in screen coordinates.
struct ShadowImage {
  int width = 0;
  int height = 0;
  POINT origin{};
  std::vector<uint32_t> pixels;
};

class CWindowShadow {
 public:
  CWindowShadow();
  virtual ~CWindowShadow();
  CWindowShadow(const CWindowShadow&) = delete;
  CWindowShadow& operator=(const CWindowShadow&) = delete;

  // Once per process: registers the shadow's window class. False when already
  // done or the class cannot be registered; shadows stay off until a call
  // succeeds.
  static bool Initialize(HINSTANCE instance);

  // Creates the shadow window and starts following `owner`. Does nothing
  // without Initialize, for a handle that is not a window, when this shadow
  // already follows a live window, or when `owner` already has a shadow.
  void CreateFor(HWND owner);

  // Refused (false, value kept) outside their ranges. A value equal to the
  // one in force changes nothing; any other redraws a shown shadow at once.
  bool SetSize(int n);             // -20..20
  bool SetSharpness(unsigned n);   // 0..20
  bool SetDarkness(unsigned n);    // 0..255
  bool SetPosition(int x, int y);  // -20..20 each
  bool SetColor(COLORREF color);   // red in the low byte; the top byte is ignored
  // The size, sharpness and position above are skin lengths (96 DPI); the
  // picture scales them to the owner's DPI. The owner's WM_DPICHANGED sets
  // it too. False (value kept) for 0.
  bool SetDpi(UINT dpi);
  // Image mode: the image (a skin file name) drawn as a nine-grid over the
  // owner's size grown by `margin`, with corners margin + holeOffset and the
  // middle left out. False when the image cannot be loaded; the shadow then
  // stays as it was.
  bool SetImage(const wchar_t* name, RECT margin, RECT holeOffset);

  // Recomputes the picture and shows it around `owner`. An owner without a
  // window region gets a fully transparent picture: the computed shadow
  // follows the region's outline, and a window without one has none.
  // When the owner's size and region are what the shown picture was
  // computed from and no setting changed since, the window is only placed:
  // activation and the end of a move ask for an Update that would draw the
  // same pixels.
  void Update(HWND owner);
  // How many pictures Update has computed and put on the screen.
  unsigned PicturesComputed() const { return picturesComputed_; }

  // The picture Update would show for `owner` now; false without one (no
  // shadow window, `owner` not a window, or a size with nothing to show).
  bool Render(HWND owner, ShadowImage* out) const;
  HWND ShadowWindow() const;

 private:
  enum Status : uint8_t { kEnabled = 1, kShown = 2, kOwnerShown = 4 };

  struct ImageRelease {
    void operator()(ImageEntry* image) const;
  };

  // The owner's replacement procedure, and what the shadow does with each
  // message before the owner's own procedure gets it.
  static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void FollowOwner(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam);
  // After the owner's procedure has handled a WM_PAINT.
  void OwnerPainted(HWND owner);
  // The owner's window is at its end: nothing of it may be used any more.
  void OwnerGone();
  void ShowShadow(bool show);
  void DestroyShadowWindow();
  // After a setter took a new value: the shown picture no longer fits.
  void Changed();
  // What the picture takes from its owner; the settings are the rest, and
  // every change of theirs goes through Changed.
  struct OwnerShape {
    RECT rect{};               // screen coordinates: the size, and where the picture goes
    std::vector<BYTE> region;  // the owner's region data; empty without one or in image mode
    bool SameShape(const OwnerShape& other) const;
  };
  // False when it cannot be read (the owner is not a window, say): the
  // picture is then computed, never taken as unchanged.
  bool ShapeOf(HWND owner, OwnerShape* out) const;
  // Where the picture goes for an owner at `ownerRect` (screen coordinates).
  POINT Origin(const RECT& ownerRect) const;
  bool DrawImage(int width, int height, std::vector<uint32_t>* pixels) const;
  // The settings' lengths at the owner's DPI.
  int ScaledSize() const;
  int ScaledSharpness() const;
  POINT ScaledOffset() const;

  HWND shadowWnd_ = nullptr;
  HWND owner_ = nullptr;  // the window followed, while its procedure is replaced
  uint8_t status_ = 0;
  uint8_t darkness_ = 150;
  uint8_t sharpness_ = 5;
  int8_t size_ = 0;
  int8_t offsetX_ = 5;
  int8_t offsetY_ = 5;
  UINT dpi_ = 96;
  uint32_t ownerSize_ = 0;  // the owner's last client size: width low, height high
  bool updatePending_ = false;
  COLORREF color_ = 0;
  std::unique_ptr<ImageEntry, ImageRelease> image_;
  RECT imageMargin_{};
  RECT imageHoleOffset_{};
  // The owner's shape the picture on the shadow window was computed from,
  // while that picture is known to be there and to fit the settings (cleared
  // when the window is hidden or destroyed, and by Changed).
  std::optional<OwnerShape> shownShape_;
  unsigned picturesComputed_ = 0;
};

}  // namespace SkinUI

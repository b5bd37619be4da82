#pragma once
// The drop-down of a CComboUI: a pop-up window below (or, without room,
// above) the combo that lists its entries, one line each in the combo's
// font, the hot one marked. It never takes the activation: the combo keeps
// the keyboard focus and steers the hot entry with its keys. While it is
// open it holds the mouse: a click on an entry chooses it, a click anywhere
// else closes the list, as does losing the mouse to another window.
#include <windows.h>

namespace SkinUI {

class CComboUI;

class CComboList {
 public:
  explicit CComboList(CComboUI* owner);
  ~CComboList();
  CComboList(const CComboList&) = delete;
  CComboList& operator=(const CComboList&) = delete;

  // Opens under the combo, whose rectangle in the window's client area is
  // `anchor`; the entry `hot` is marked. False when the window cannot be made.
  bool Open(HWND window, const RECT& anchor, int hot);
  // Closes without choosing; nothing happens when it is closed already.
  void Close();
  bool IsOpen() const { return hwnd_ != nullptr; }
  HWND GetHWND() const { return hwnd_; }
  int GetHot() const { return hot_; }
  void SetHot(int index);
  // The height of one entry in pixels.
  int ItemHeight() const;
  int ItemPaddingX() const;  // at the window's DPI

 private:
  static bool RegisterListClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc, const RECT& client);
  int ItemAt(POINT client) const;  // -1 outside the entries

  CComboUI* owner_;
  HWND hwnd_ = nullptr;
  int hot_ = -1;
  bool closing_ = false;
  // Where the pointer was last seen, on the screen. A list that opens under a
  // pointer that stays still is sent a mouse move all the same; only a move
  // to another place marks an entry, so that the keys keep what they marked.
  POINT pointer_ = {};
};

}  // namespace SkinUI

#pragma once
// The owner of one native window: registers its window class (an own class,
// or a superclass of an existing one), creates the window with the object as
// creation parameter and routes every message of the window to the object's
// ProcessMessage.
//
// The object is not owned by its window. It outlives the window in the normal
// case (a local object of the function that runs the window); when the window
// is gone, AfterDestroy tells the object, which may then be reused or
// destroyed. An object destroyed while its window still exists destroys the
// window first, so no message can reach a dead object.
#include <windows.h>

namespace SkinUI {

class CWindowWnd {
 public:
  CWindowWnd() = default;
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return hwnd_; }
  operator HWND() const { return hwnd_; }

  // Registers the class on first use and creates the window. Null when the
  // class cannot be registered or the window cannot be created.
  HWND Create(HWND parent, const wchar_t* caption, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int width = CW_USEDEFAULT, int height = CW_USEDEFAULT,
              HMENU menu = nullptr);
  HWND Create(HWND parent, const wchar_t* caption, DWORD style, DWORD exStyle, const RECT& rc,
              HMENU menu = nullptr);

  // Centres the window over its owner (or the work area when it has none or
  // the owner is minimised), kept inside the work area of the owner's monitor.
  void CenterOnWorkArea();
  // Shows the window, disables its owner and runs the thread's messages until
  // the window is gone. Answers the wParam of the last WM_CLOSE posted to it
  // (0 if none). A WM_QUIT ends the loop and is posted again for the caller.
  UINT_PTR RunModal();
  // Posts WM_CLOSE with `result` as wParam.
  void Close(UINT_PTR result = 0);
  void ShowWindowEx(bool show = true, bool takeFocus = true);
  // The executable's icon resource at the system's large and small sizes.
  void SetIcon(UINT resourceId);
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Default processing: the superclassed class's procedure, or DefWindowProc.
  LRESULT CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // The module that windows classes are registered for: the toolkit's
  // instance, or the executable when none was set.
  static HINSTANCE ClassInstance();

 protected:
  virtual const wchar_t* WindowClassName() const = 0;
  // Null: register an own class. Otherwise the class this one copies.
  virtual const wchar_t* SuperClassName() const;
  virtual UINT ClassStyle() const;
  virtual LRESULT ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The window is gone (after WM_NCDESTROY); GetHWND() is already null.
  virtual void AfterDestroy(HWND hwnd);

  HWND hwnd_ = nullptr;
  WNDPROC previousProc_ = ::DefWindowProcW;

 private:
  bool RegisterWindowClass();
  bool RegisterSuperclass();
  // The object is kept in GWLP_USERDATA for own classes and in the window
  // property "WndX" for superclasses, whose user data belongs to the
  // application of the original class.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SuperClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT Route(CWindowWnd* self, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool property);

  HWND modalOwner_ = nullptr;  // while RunModal disables it
};

}  // namespace SkinUI

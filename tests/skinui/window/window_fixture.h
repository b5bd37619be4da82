#pragma once
// Real skinned windows on the virtual display for the window tests: the test
// skin (tests/skinui/window/skin) read as plain files, frames that record
// their notifications, and real input through SendInput, which Wine delivers
// like hardware input (hit testing, capture, the system's move loop).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/skin_frame.h"

namespace WindowsTest {

// No window manager runs on the test display. Wine leaves windows with a
// sizing frame to one, waits two seconds for it at every hide and lets it
// do the maximising. Told so before a program starts, Wine manages the
// program's windows itself: under Wine, the first call sets that for this
// program and runs it again as a child, answering true with the child's exit
// code; the child (or a later run) answers false and goes on.
bool RestartWithWindowsLeftToWine(int* exitCode);

// bin/skinui-windows/skin, where the build copies the test skin.
std::wstring TestSkinFolder();
// Skins are read as plain files from `folder` (with a final backslash).
void UseSkinFolder(const std::wstring& folder);
// Skins are read as plain files from the test skin folder.
void UseTestSkinFolder();

// Dispatches messages the way RunModal does until `done` or the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);
// Dispatches what is queued now (bounded).
void Drain();
// Waits `ms` while dispatching.
void PumpFor(DWORD ms);

struct Note {
  std::wstring type;
  std::wstring sender;
};

// A frame over a skin of the test skin, from the folder by default.
class TestFrame : public CSkinFrame {
 public:
  explicit TestFrame(const wchar_t* skinFile = L"frame.xml", int kind = SkinUI::kSkinFromFolder,
                     const wchar_t* className = L"TestFrameWnd");
  ~TestFrame() override;

  // Created at (left, top), shown, painted once.
  bool Open(int left = 100, int top = 100, HWND owner = nullptr, DWORD style = WS_OVERLAPPEDWINDOW);
  SkinUI::CControlUI* Find(const wchar_t* name) { return manager_.FindControl(name); }
  // The control's centre in screen coordinates.
  POINT ScreenCenter(const wchar_t* name);
  int CountNotes(const wchar_t* type, const wchar_t* sender = nullptr) const;

  void OnNotify(SkinUI::NotifyMsg& msg) override;
  SkinUI::CControlUI* CreateCustomControl(const wchar_t* className) override;

  std::vector<Note> notes;
  std::vector<std::wstring> textsAtChange;  // the edit's text when "textchanged" arrived
  int buttonClicks = 0;
  bool skinReady = false;
  int refuseCloses = 0;  // WM_CLOSEs to ignore before one is let through

 protected:
  void OnSkinReady() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnButtonClick(SkinUI::NotifyMsg& msg) override;
};

// Real input.
void MoveMouseTo(POINT screen);
void MouseButton(bool down);
void ClickAt(POINT screen);
// Press at `from`, move in four steps by (dx, dy), release; queued at once,
// since a press on a caption enters the system's move loop until the release.
void DragBy(POINT from, int dx, int dy);
// Presses and releases `vk`, with Alt held when asked.
void PressKey(WORD vk, bool alt = false);
// Letters and digits through their virtual keys (letters come out lower-case).
void TypeKeys(const char* keys);

// The window under test takes the foreground and the keyboard focus.
void Activate(HWND hwnd);

}  // namespace WindowsTest

#pragma once
// A plain top-level window whose procedure hands every message to a real
// CUIManager first (as the window base will), a control that records what
// reaches it, and a bounded message pump that goes through the manager's
// translation like the application's loop.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"

namespace SkinUITest {

struct EventRecord {
  std::wstring control;
  int kind = 0;
  POINT mouse = {};
  WPARAM wParam = 0;
};

struct NotifyRecord {
  std::wstring type;
  SkinUI::CControlUI* sender = nullptr;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Records its events into a shared log; a Tab stop when asked. `onEvent`
// runs inside the event, before the base handling.
class ProbeControl : public SkinUI::CControlUI {
 public:
  ProbeControl(std::vector<EventRecord>* log, const wchar_t* name, bool tabStop);
  ~ProbeControl() override;

  UINT GetControlFlags() const override;
  void HandleEvent(SkinUI::ControlEvent& event) override;
  bool DoPaint(HDC dc, const RECT& area, SkinUI::CControlUI* stop) override;

  std::function<void(ProbeControl&, SkinUI::ControlEvent&)> onEvent;
  // Runs after the base handling has returned.
  std::function<void(ProbeControl&, SkinUI::ControlEvent&)> afterEvent;
  bool* destroyed = nullptr;  // set when the control is deleted
  std::vector<RECT>* paintAreas = nullptr;  // the area of every DoPaint

 private:
  std::vector<EventRecord>* log_;
  bool tabStop_;
};

class TestWindow : public SkinUI::INotifyUI {
 public:
  // Client area of `width` x `height` at (left, top) of the screen, shown
  // without activation; with a parent, a child window at (left, top) of it.
  TestWindow(int left = 60, int top = 60, int width = 300, int height = 100, HWND parent = nullptr);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  SkinUI::CUIManager& manager() { return manager_; }
  void OnNotify(SkinUI::NotifyMsg& msg) override;

  std::vector<NotifyRecord> notes;
  std::vector<UINT_PTR> timerIds;  // wParam of every WM_TIMER seen
  int tabKeysDispatched = 0;       // WM_KEYDOWN VK_TAB that reached the procedure
  std::function<void(SkinUI::NotifyMsg&)> onNotify;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  SkinUI::CUIManager manager_;
};

// Dispatches what is queued now, through CUIManager::TranslateMessage first,
// until the queue is empty.
void DrainMessages();
// Pumps until `done` answers true or `timeoutMs` has passed; answers `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Posts a mouse message with a client point.
void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys = 0);

}  // namespace SkinUITest

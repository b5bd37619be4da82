#pragma once
// The small interfaces through which application code plugs into a window's
// paint manager: it hears notifications, sees window messages before the
// toolkit does, and may claim keyboard accelerators in the message loop.
// The manager only points at them; whoever registers one removes it again
// before it goes away.
#include <windows.h>

namespace SkinUI {

struct NotifyMsg;
class CControlUI;

// Told about every notification of the window, in registration order.
class INotifyUI {
 public:
  virtual void OnNotify(NotifyMsg& msg) = 0;

 protected:
  ~INotifyUI() = default;
};

// Sees a window message before the manager handles it; setting `handled`
// ends the handling with the returned result.
class IMessageFilterUI {
 public:
  virtual LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

 protected:
  ~IMessageFilterUI() = default;
};

// Offered every message of the thread's loop that is meant for the window;
// answering 0 takes the message.
class ITranslateAccelerator {
 public:
  virtual LRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~ITranslateAccelerator() = default;
};

// What changed about a control, for those who describe the window to
// assistive technology (screen readers).
enum class ControlChange : int {
  kGone,      // destroyed, or taken out of the tree
  kFocus,     // took the keyboard focus
  kName,      // its text
  kValue,     // a progress value
  kState,     // checked, enabled
  kShown,     // became visible
  kReorder,   // a tab layout shows another page
};

// Told about changes of the window's controls, on the UI thread, while the
// change happens.
class IControlObserverUI {
 public:
  virtual void OnControlChange(CControlUI* control, ControlChange change) = 0;

 protected:
  ~IControlObserverUI() = default;
};

}  // namespace SkinUI

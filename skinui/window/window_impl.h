#pragma once
// The skinned window: a CWindowWnd whose whole area is a control tree built
// from a skin file and run by its own CUIManager.
//
// On WM_CREATE the window drops its native caption, binds the manager, finds
// its skin (a folder on disk, an archive file, an "xml" resource, or the 7z
// archive resource) and builds the tree; a skin that cannot be built is
// handed to OnSkinLoadFailed, after which the window stays without a tree. The borderless frame is done here too: hit
// testing for dragging by the caption band and resizing by the size box, the
// rounded window region, and maximising within the work area.
//
// Messages go first to the handler table (OnCreate ... OnMouseHover), then to
// OnOtherMessage, then to the manager, then to default processing. Control
// notifications are routed through static message maps (CNotifyPump): a
// derived class declares its own map whose base is its parent's.
#include <windows.h>

// ui_string.h first: skin_builder.h uses CUIString without including it.
#include "skinui/base/ui_string.h"

#include <memory>

#include "skinui/controls/skin_builder.h"
#include "skinui/core/ui_interfaces.h"
#include "skinui/core/ui_manager.h"
#include "skinui/core/window_wnd.h"
#include "utils/com.h"

namespace SkinUI {

class CAccessibleWindow;
class CControlUI;
struct NotifyMsg;

// Where a window's skin file is read from.
enum SkinSourceKind : int {
  kSkinFromFolder = 1,            // the resource folder on disk
  kSkinFromArchiveFile = 2,       // an archive file below the resource folder
  kSkinFromXmlResource = 3,       // SkinFile is the decimal id of an "xml" resource
  kSkinFromResourceArchive = 4,   // the 7z archive resource of type "ZIPRES"
};

// Handlers of a message map take the notification's wParam and lParam
// (kind 1) or the whole notification (kind 2). Kind 0 ends a list.
class CNotifyPump {
 public:
  using ParamHandler = void (CNotifyPump::*)(WPARAM, LPARAM);
  using NotifyHandler = void (CNotifyPump::*)(NotifyMsg&);

  enum HandlerKind : int { kMapEnd = 0, kByParams = 1, kByNotify = 2 };

  struct MapEntry {
    const wchar_t* type = L"";     // notification type, compared exactly
    const wchar_t* control = L"";  // sender's name, empty for any control
    int kind = kMapEnd;
    ParamHandler byParams = nullptr;
    NotifyHandler byNotify = nullptr;
  };
  struct NotifyMap {
    const NotifyMap* base = nullptr;
    const MapEntry* entries = nullptr;
  };

  // A handler of a derived class as an entry of its map.
  template <class T>
  static constexpr MapEntry Entry(const wchar_t* type, const wchar_t* control, void (T::*handler)(NotifyMsg&)) {
    return MapEntry{type, control, kByNotify, nullptr, static_cast<NotifyHandler>(handler)};
  }
  template <class T>
  static constexpr MapEntry Entry(const wchar_t* type, const wchar_t* control, void (T::*handler)(WPARAM, LPARAM)) {
    return MapEntry{type, control, kByParams, static_cast<ParamHandler>(handler), nullptr};
  }

  virtual const NotifyMap* MessageMap() const;

  // An entry naming the sender wins at once; otherwise the last entry for any
  // control; otherwise the base map is searched. False when none matched.
  bool RouteNotify(NotifyMsg& msg);

  // The empty map every chain ends in.
  static const NotifyMap kNotifyPumpMap;

 protected:
  ~CNotifyPump() = default;
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
 public:
  // Both out of line: the accessible object's owner needs its complete type.
  WindowImplBase();
  ~WindowImplBase() override;

  CUIManager& GetManager() { return manager_; }

  // Routes "click" to OnButtonClick; derived maps chain to it.
  const NotifyMap* MessageMap() const override;
  void OnNotify(NotifyMsg& msg) override;
  // Return and Escape key-downs go to OnDefaultKey; the key is not taken.
  LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  CControlUI* CreateCustomControl(const wchar_t* className) override;

  // The message map of WindowImplBase, for the maps of derived classes.
  static const NotifyMap kWindowImplMap;

 protected:
  UINT ClassStyle() const override;
  LRESULT ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void AfterDestroy(HWND hwnd) override;

  // The tree is attached and the window is a notifier; before the window is
  // shown.
  virtual void OnSkinReady();
  // The skin was found but no tree could be built from it (a missing file,
  // markup that does not parse). Does nothing here: the window stays empty
  // and OnSkinReady is not called. Programs that cannot go on without their
  // skin end here.
  virtual void OnSkinLoadFailed();
  // "closebtn" closes with 1; "minbtn", "maxbtn", "restorebtn" send the
  // matching system command.
  virtual void OnButtonClick(NotifyMsg& msg);
  virtual CUIString SkinFolder() const = 0;
  virtual CUIString SkinFile() const = 0;
  // Escape closes with 1 and answers 1; other keys answer 0.
  virtual LRESULT OnDefaultKey(WPARAM key);
  virtual int SkinSourceKind() const;
  virtual CUIString SkinArchiveName() const;
  // A resource name, or a MAKEINTRESOURCE number.
  virtual const wchar_t* SkinResourceId() const;

  // Handlers: `handled` is true on entry; clear it to pass the message on.
  virtual LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDestroy(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcActivate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcCalcSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcPaint(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcHitTest(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnGetMinMaxInfo(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // WM_DPICHANGED: the window is laid out, measured and painted at the new
  // scale and takes the rectangle the system suggests.
  virtual LRESULT OnDpiChanged(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnChar(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnKeyDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnKillFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSetFocus(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnOtherMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  // The window's current style without WS_CAPTION.
  virtual LONG_PTR FrameStyle() const;
  // Gives the window its rounded region at the current size and scale
  // (none when the skin asks for no rounding).
  void ApplyRoundCorner();

  CUIManager manager_;

 private:
  // WM_GETOBJECT for the client area: the window's accessible object,
  // marshalled for the asking client.
  LRESULT AnswerGetObject(WPARAM wParam, LPARAM lParam, bool& handled);
  // The window is gone: clients holding its elements get
  // CO_E_OBJNOTCONNECTED from now on.
  void DisconnectAccessible();

  // One reference, given back by DisconnectAccessible (when the window goes,
  // and at the latest in the destructor).
  Utils::UniqueCom<CAccessibleWindow> accessible_;
  // COM for the window's thread, from the first client on: marshalling the
  // accessible object needs an apartment.
  std::unique_ptr<Utils::ComApartment> accessibleApartment_;

  // Builds the tree from the skin; false when there is nothing to build from
  // (the archive resource is missing) or the tree cannot be built, and the
  // window stays empty.
  bool LoadSkin();

  static const MapEntry kWindowImplEntries[2];
};

}  // namespace SkinUI

#pragma once
// The base of every element of a skin. A control knows its place in the tree
// (paint manager, parent), its geometry and layout limits, its state flags,
// its background and border, its text, tool tip and user data, and keeps
// every attribute no class recognises. The paint manager paints it through
// DoPaint and feeds it events through Event; the control answers with
// notifications sent through the manager.
//
// Ownership: a container owns its children and a control owns its cover;
// both are destroyed through Delete().
#include <windows.h>

#include "skinui/render/render_types.h"
#include "skinui/base/ui_delegate.h"
#include "skinui/base/ui_geometry.h"
#include "skinui/base/ui_string.h"
#include "skinui/base/ui_string_map.h"

namespace SkinUI {

class CControlUI;
class CUIManager;

enum EventKind : int {
  kEventKeyDown = 3, kEventKeyUp = 4, kEventChar = 5, kEventSysKey = 6,
  kEventMouseBegin = 8, kEventMouseMove = 9, kEventMouseLeave = 10, kEventMouseEnter = 11,
  kEventMouseHover = 12, kEventButtonDown = 13, kEventButtonUp = 14, kEventRButtonDown = 15,
  kEventDblClick = 16, kEventContextMenu = 17, kEventScrollWheel = 18, kEventMouseEnd = 19,
  kEventKillFocus = 20, kEventSetFocus = 21, kEventWindowSize = 22, kEventSetCursor = 23, kEventTimer = 24,
};

// The markers 8 and 19 bound the mouse kinds and are never sent.
inline bool IsMouseEvent(int kind) { return kind > kEventMouseBegin && kind < kEventMouseEnd; }

struct ControlEvent {
  int kind = 0;
  CControlUI* sender = nullptr;
  DWORD timestamp = 0;  // milliseconds since system start
  POINT mouse = {};
  wchar_t key = 0;
  WORD keyState = 0;  // mouse buttons and Shift/Ctrl/Alt
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct NotifyMsg {
  CUIString type;  // "click", "timer", "tabselect", ...
  CUIString virtualWnd;
  CControlUI* sender = nullptr;
  DWORD timestamp = 0;
  POINT mouse = {};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

enum FindFlags : UINT {
  kFindVisible = 1,
  kFindEnabled = 2,
  kFindHitTest = 4,      // data points at a POINT that must lie inside the control
  kFindUpdateTest = 8,   // skip a control the callback already answers for
  kFindTopFirst = 0x10,  // containers search their children last to first
  kFindMeFirst = 0x80000000,
};

enum ControlFlags : UINT { kFlagTabStop = 1, kFlagSetCursor = 2 };

using FindControlProc = CControlUI* (*)(CControlUI* control, void* data);

// Shares of the parent's width and height added to each edge of a floating
// control.
struct FloatPercent {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

class CControlUI {
 public:
  CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Hooks; this system registers none.
  CEventSource onInit;
  CEventSource onDestroy;
  CEventSource onSize;
  CEventSource onEvent;
  CEventSource onNotify;
  CEventSource onPaint;
  CEventSource onPostPaint;

  virtual void Delete();
  virtual ~CControlUI();

  virtual CUIString GetName() const;
  virtual void SetName(const wchar_t* name);
  virtual const wchar_t* GetClass() const;
  virtual void* GetInterface(const wchar_t* name);
  virtual UINT GetControlFlags() const;
  virtual HWND GetNativeWindow() const;
  virtual bool Activate();

  virtual CUIManager* GetManager() const;
  // Runs Init when init is set and a parent is given.
  virtual void SetManager(CUIManager* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const;
  virtual CControlUI* GetCover() const;
  // Takes ownership; the previous cover is deleted.
  virtual void SetCover(CControlUI* cover);

  virtual CUIString GetText() const;
  virtual void SetText(const wchar_t* text);

  virtual const CUIRect& GetPos() const;
  virtual CUIRect GetRelativePos() const;
  virtual CUIRect GetClientPos() const;
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  virtual void Move(SIZE offset, bool needInvalidate = true);
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual int GetX() const;
  virtual int GetY() const;
  // Lengths from the skin are written for 96 DPI and kept so; the getters
  // answer them in pixels at the window's DPI (GetDpi), which is what
  // layouts, painting and hit-testing work in. The setters take skin
  // lengths.
  UINT GetDpi() const;
  virtual RECT GetPadding() const;
  virtual void SetPadding(RECT padding);
  virtual SIZE GetFixedXY() const;
  virtual void SetFixedXY(SIZE xy);
  virtual FloatPercent GetFloatPercent() const;
  virtual void SetFloatPercent(FloatPercent percent);
  virtual int GetFixedWidth() const;
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const;  // never below the minimum
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const;  // never below the minimum
  virtual void SetMaxHeight(int cy);

  virtual CUIString GetToolTip() const;
  // Each "<n>" becomes a line break.
  virtual void SetToolTip(const wchar_t* text);
  virtual void SetToolTipWidth(int width);
  virtual int GetToolTipWidth() const;
  virtual wchar_t GetShortcut() const;
  virtual void SetShortcut(wchar_t ch);
  virtual bool IsContextMenuUsed() const;
  virtual void SetContextMenuUsed(bool used);
  virtual const CUIString& GetUserData() const;
  virtual void SetUserData(const wchar_t* text);
  virtual UINT_PTR GetTag() const;
  virtual void SetTag(UINT_PTR tag);

  // Visible and not hidden by an ancestor.
  virtual bool IsVisible() const;
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const;
  virtual void SetEnabled(bool enabled = true);
  virtual bool IsMouseEnabled() const;
  virtual void SetMouseEnabled(bool enabled = true);
  virtual bool IsKeyboardEnabled() const;
  virtual void SetKeyboardEnabled(bool enabled = true);
  virtual bool IsFocused() const;
  virtual void SetFocus();
  virtual bool IsFloat() const;
  virtual void SetFloat(bool isFloat = true);

  virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);

  virtual void Init();
  virtual void DoInit();
  virtual void Event(ControlEvent& event);
  virtual void HandleEvent(ControlEvent& event);

  virtual CUIString GetAttribute(const wchar_t* name);
  virtual void SetAttribute(const wchar_t* name, const wchar_t* value);
  virtual CUIString GetAttributeList();
  // name="value" items separated by single spaces.
  virtual void ApplyAttributeList(const wchar_t* list);

  virtual CUISize EstimateSize(SIZE available);
  // The window's DPI changed; layout and painting follow by themselves, this
  // is for what a control keeps outside them (a native window, say).
  virtual void DpiChanged();

  // False stops painting: the stop control was reached.
  virtual bool DoPaint(HDC dc, const RECT& area, CControlUI* stop);
  virtual bool Paint(HDC dc, const RECT& area, CControlUI* stop);
  virtual void PaintBkColor(HDC dc);
  virtual void PaintBkImage(HDC dc);
  virtual void PaintStatusImage(HDC dc);
  virtual void PaintText(HDC dc);
  virtual void PaintBorder(HDC dc);
  virtual void DoPostPaint(HDC dc, const RECT& area);

  // Invalidates the item rectangle as far as every ancestor shows it.
  void Invalidate();
  bool IsUpdateNeeded() const { return updateNeeded_; }
  void NeedUpdate();
  void NeedParentUpdate();
  // Through the manager's hue/saturation/lightness when colorhsl is set.
  DWORD GetAdjustColor(DWORD color) const;
  // Into the item rectangle, clipped to the paint rectangle.
  bool DrawImage(HDC dc, ImageDrawInfo& info);

  // The first value stored for a name stays; empty names or values are ignored.
  void AddCustomAttribute(const wchar_t* name, const wchar_t* value);
  const wchar_t* GetCustomAttribute(const wchar_t* name) const;  // null when absent
  bool RemoveCustomAttribute(const wchar_t* name);
  void RemoveAllCustomAttributes();

  const CUIString& GetVirtualWnd() const { return virtualWnd_; }
  void SetVirtualWnd(const wchar_t* name);

  // Appearance.
  DWORD GetBkColor() const { return bkColor_; }
  void SetBkColor(DWORD color);
  DWORD GetBkColor2() const { return bkColor2_; }
  void SetBkColor2(DWORD color);
  DWORD GetBkColor3() const { return bkColor3_; }
  void SetBkColor3(DWORD color);
  const CUIString& GetBkImage() const { return bkImage_.drawString; }
  void SetBkImage(const wchar_t* description);
  DWORD GetBorderColor() const { return borderColor_; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return focusBorderColor_; }
  void SetFocusBorderColor(DWORD color);
  bool IsColorHsl() const { return colorHsl_; }
  void SetColorHsl(bool hsl);
  // Border sizes and rounding answer in pixels at the window's DPI.
  RECT GetBorderSize() const;
  void SetBorderSize(RECT sizes);
  void SetBorderSize(int size);  // all four sides
  int GetLeftBorderSize() const { return GetBorderSize().left; }
  void SetLeftBorderSize(int size);
  int GetTopBorderSize() const { return GetBorderSize().top; }
  void SetTopBorderSize(int size);
  int GetRightBorderSize() const { return GetBorderSize().right; }
  void SetRightBorderSize(int size);
  int GetBottomBorderSize() const { return GetBorderSize().bottom; }
  void SetBottomBorderSize(int size);
  int GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int style);
  SIZE GetBorderRound() const;
  void SetBorderRound(SIZE round);
  const CUIRect& GetPaintRect() const { return rcPaint_; }

 protected:
  // A skin length in pixels at the window's DPI.
  int Scaled(int length) const;
  // Clips rc by the position of every ancestor; false when an ancestor is
  // hidden or nothing is left.
  bool ClipByAncestors(CUIRect& rc) const;
  void PlaceCover();
  // Stores a new image description and repaints; the image itself is loaded
  // at the next paint. The same text with its image already loaded changes
  // nothing, so a skin that sets it again keeps what was loaded.
  void SetImageDescription(ImageDrawInfo& info, const wchar_t* description);

  CUIManager* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  CControlUI* cover_ = nullptr;  // owned
  CUIString virtualWnd_;
  CUIString name_;
  bool updateNeeded_ = true;
  bool menuUsed_ = false;
  CUIRect rcItem_;
  CUIRect rcPadding_;
  CUISize xy_;
  CUISize cxyFixed_;
  CUISize cxyMin_;
  CUISize cxyMax_{9999, 9999};
  bool visible_ = true;
  bool internVisible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool keyboardEnabled_ = true;
  bool focused_ = false;
  bool float_ = false;
  FloatPercent floatPercent_;
  bool setPos_ = false;  // the size hook is running
  CUIString text_;
  CUIString toolTip_;
  wchar_t shortcut_ = 0;
  CUIString userData_;
  UINT_PTR tag_ = 0;
  DWORD bkColor_ = 0;
  DWORD bkColor2_ = 0;
  DWORD bkColor3_ = 0;
  ImageDrawInfo bkImage_;
  ImageDrawInfo foreImage_;
  DWORD borderColor_ = 0;
  DWORD focusBorderColor_ = 0;
  bool colorHsl_ = false;
  int borderStyle_ = PS_SOLID;
  int toolTipWidth_ = 300;
  CUISize borderRound_;
  CUIRect rcPaint_;
  CUIRect borderSize_;
  CUIStringMap<CUIString> customAttributes_{83};
};

}  // namespace SkinUI

#pragma once
// The paint manager of a skinned window.
//
// Every skinned window owns one CUIManager. The window hands it each message
// first (MessageHandler) and the thread's message loop offers it every queued
// message (TranslateMessage). The manager owns the attached control tree and
// the window's fonts and images; controls only point into those tables. It
// turns window messages into ControlEvents for the right control (hit test,
// hover, capture, focus, Tab order, timers, tool tips), lays the tree out and
// paints it double-buffered on WM_PAINT, and delivers the controls'
// notifications to the registered INotifyUI objects, at once or queued
// through the private message kMsgAsyncNotify.
//
// Process-wide state (live managers, shared fonts/images/attribute lists, the
// default font, language strings, HSL values, the resource settings that say
// where skin files come from) sits in one struct, see ui_manager_state.h.
// Everything runs on the UI thread, without locks.
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "skinui/render/render_resources.h"
#include "skinui/archive/skin_source.h"
#include "skinui/core/ui_interfaces.h"

namespace SkinUI {

class CControlUI;
class CUIString;
class CUIPtrArray;
struct NotifyMsg;
struct ControlEvent;
struct FontEntry;
struct ImageEntry;
struct SkinArchive;

// A font of a manager's table: its FontEntry and the owner of its handle.
struct ManagedFont;
using FontTable = std::unordered_map<std::wstring, std::unique_ptr<ManagedFont>>;

// Gives a cached image back to the render engine.
struct ImageEntryRelease {
  void operator()(ImageEntry* entry) const;
};
using ImagePtr = std::unique_ptr<ImageEntry, ImageEntryRelease>;

class CUIManager : public IRenderResources {
 public:
  // Posted to the paint window to deliver queued notifications and delete
  // controls handed over for delayed clean-up.
  static constexpr UINT kMsgAsyncNotify = 0x8001;
  // Notify, command and control-colour messages are passed back to the child
  // window that sent them as the same message plus this offset.
  static constexpr UINT kMsgReflectOffset = 0x2000;
  // The archive name used for an archive handed over in memory.
  static constexpr const wchar_t* kMemoryArchiveName = SkinSource::kMemoryArchiveName;

  CUIManager();
  ~CUIManager();
  CUIManager(const CUIManager&) = delete;
  CUIManager& operator=(const CUIManager&) = delete;

  // ---- Set-up and tree ------------------------------------------------------
  // Forgets the previous window's tables and binds the manager to `window`.
  void Init(HWND window, const wchar_t* name = nullptr);
  const wchar_t* GetName() const;
  // Installs `control` as the root; the previous root is deleted later through
  // kMsgAsyncNotify. Answers whether a root was given.
  bool AttachRoot(CControlUI* control);
  // Deletes the tree and everything queued for it now. For the window base
  // once its native window is gone and no queued message can arrive any more.
  void ReleaseRoot();
  CControlUI* GetRoot() const;
  void InitControls(CControlUI* control, CControlUI* parent = nullptr);
  CControlUI* FindControl(const wchar_t* name) const;
  CControlUI* FindControl(POINT pt) const;
  void NameChanged(CControlUI* control);
  // Drops every reference the manager holds to a control that is going away.
  void ReapObjects(CControlUI* control);
  void AddDelayedCleanup(CControlUI* control);

  HWND GetPaintWindow() const;
  HDC GetPaintDC() const override;
  HBITMAP GetOffscreenBitmap() const override;  // null before the first paint
  HWND GetTooltipWindow() const;
  POINT GetMousePos() const override;
  SIZE GetClientSize() const;
  // The attached tree painted into `dc`; false without a root.
  bool PaintContent(HDC dc, const RECT& rc, CControlUI* upTo) override;

  // ---- Registrations (not owned) --------------------------------------------
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  bool AddTranslateAccelerator(ITranslateAccelerator* translator);
  bool RemoveTranslateAccelerator(ITranslateAccelerator* translator);
  bool AddPostPaint(CControlUI* control);
  bool RemovePostPaint(CControlUI* control);
  bool AddNativeWindow(CControlUI* control, HWND window);
  bool RemoveNativeWindow(HWND window);
  bool AddMouseLeaveNeeded(CControlUI* control);
  bool RemoveMouseLeaveNeeded(CControlUI* control);
  bool AddControlObserver(IControlObserverUI* observer);
  bool RemoveControlObserver(IControlObserverUI* observer);
  // Controls call this when something an observer describes changes.
  void NotifyControlChange(CControlUI* control, ControlChange change);

  // ---- Option groups --------------------------------------------------------
  bool AddOptionGroup(const wchar_t* group, CControlUI* option);
  void RemoveOptionGroup(const wchar_t* group, CControlUI* option);
  CUIPtrArray* GetOptionGroup(const wchar_t* group);  // null when absent
  void RemoveAllOptionGroups();

  // ---- Painting, focus, capture, timers -------------------------------------
  void Invalidate();
  void Invalidate(RECT& rc);
  void NeedUpdate();
  bool IsUpdateNeeded() const;

  CControlUI* GetFocus() const;
  void SetFocus(CControlUI* control, bool focusWindow = true);
  void SetFocusNeeded(CControlUI* control);
  bool SetNextTabControl(bool forward = true);
  // Whether the focused control draws its focus mark: from the start and
  // after any key, not after a mouse press (a pointer user sees where they
  // clicked; a keyboard user needs to see where the keys go).
  bool IsFocusMarkShown() const;

  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const;

  bool SetTimer(CControlUI* control, UINT key, UINT elapse);
  bool KillTimer(CControlUI* control, UINT key);
  void KillTimer(CControlUI* control);  // all of its timers
  void RemoveAllTimers();

  // ---- Notifications --------------------------------------------------------
  void SendNotify(NotifyMsg& msg, bool async = false, bool allowRepeat = true);
  void SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  void UseVirtualWindowNames(bool use);
  bool UsesVirtualWindowNames() const;

  // ---- Fonts (ids are decimal texts of the index; unknown or negative ids
  // give the default font) ----------------------------------------------------
  HFONT AddFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                bool shared = false) override;
  HFONT GetFont(int id) override;
  HFONT GetFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) override;
  FontEntry* GetFontInfo(int id) override;  // text metrics filled on first use
  FontEntry* GetFontInfo(HFONT font) override;
  FontEntry* GetDefaultFontInfo() override;
  void SetDefaultFont(const wchar_t* face, int size, bool bold, bool underline, bool italic,
                      bool shared = false);
  void RemoveAllFonts();

  // ---- Images (the cache; entries are released through
  // CRenderer::ReleaseImageEntry) ---------------------------------------------
  const ImageEntry* GetImage(const wchar_t* name);
  const ImageEntry* GetImageEx(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                               bool useHsl = false) override;
  const ImageEntry* AddImage(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                             bool useHsl = false, bool shared = false);
  bool RemoveImage(const wchar_t* name, bool shared = false);
  void RemoveAllImages();
  // For a change of page: the window is painted again whole, and the pixels
  // of every image of its own that this paint does not draw are released.
  // Each is loaded again when it is next drawn, so a window keeps decoded
  // only what its current page shows.
  void TrimImagesAtNextPaint();
  // The cache's entry for `name` as it is, without loading it: null when no
  // one asked for it, `loadedFor` 0 while its pixels are released.
  const ImageEntry* PeekImage(const wchar_t* name) const { return FindImage(name); }
  void ImageDrawn(const ImageEntry* image) override;

  // ---- Default attribute lists, window attributes ---------------------------
  void AddDefaultAttributeList(const wchar_t* className, const wchar_t* list, bool shared = false);
  const wchar_t* GetDefaultAttributeList(const wchar_t* className) const;
  void RemoveAllDefaultAttributeLists();

  // The first value for a name stays; empty names or values are ignored.
  void AddWindowCustomAttribute(const wchar_t* name, const wchar_t* value);
  const wchar_t* GetWindowCustomAttribute(const wchar_t* name) const;  // null when absent
  void RemoveAllWindowCustomAttributes();
  // An attribute of the skin's Window element ("size", "caption", ...).
  void SetWindowAttribute(const wchar_t* name, const wchar_t* value);

  SIZE GetInitSize() const;
  void SetInitSize(int cx, int cy);
  RECT GetSizeBox() const;
  void SetSizeBox(const RECT& rc);
  RECT GetCaptionRect() const;
  void SetCaptionRect(const RECT& rc);
  SIZE GetRoundCorner() const;
  void SetRoundCorner(int cx, int cy);
  SIZE GetMinInfo() const;
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const;
  void SetMaxInfo(int cx, int cy);
  bool IsShowUpdateRect() const;
  void SetShowUpdateRect(bool show);
  bool IsNoActivate() const;
  void SetNoActivate(bool noActivate);
  BYTE GetOpacity() const;
  void SetOpacity(BYTE opacity);
  // No window of this system is layered: the layered attributes are kept but
  // the window paints the ordinary way.
  bool IsLayered() const;
  BYTE GetLayeredOpacity() const;
  const wchar_t* GetLayeredImage() const;
  bool IsOffscreenPainting() const;
  void SetOffscreenPainting(bool offscreen);
  bool IsForceSharedResources() const;
  void SetForceSharedResources(bool force);
  int GetHoverTime() const;
  void SetHoverTime(int ms);
  int GetTooltipWindowWidth() const;
  void SetTooltipWindowWidth(int width);

  DWORD GetDefaultDisabledColor() const;
  void SetDefaultDisabledColor(DWORD color);
  DWORD GetDefaultFontColor() const;
  void SetDefaultFontColor(DWORD color);
  DWORD GetDefaultLinkFontColor() const override;
  void SetDefaultLinkFontColor(DWORD color);
  DWORD GetDefaultLinkHoverFontColor() const override;
  void SetDefaultLinkHoverFontColor(DWORD color);
  DWORD GetDefaultSelectedBkColor() const override;
  void SetDefaultSelectedBkColor(DWORD color);

  // The DPI the window is laid out and drawn at: 96 until told otherwise.
  UINT GetDpi() const override;
  // A change re-makes the fonts (shared ones too) and lays the tree out, paints
  // and measures it again; the tree and its state stay.
  void SetDpi(UINT dpi);
  // The DPI of the live manager that paints `window`; 0 when none does.
  static UINT DpiOfWindow(HWND window);

  // ---- Messages -------------------------------------------------------------
  // Answers whether the message was handled; `result` then holds its result.
  bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Tab order, system keys and shortcut characters, before dispatch.
  bool PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool TranslateAccelerator(MSG* msg);
  // For the thread's message loop: true when a manager took the message.
  static bool TranslateMessage(const MSG* msg);

  // ---- Process-wide state ---------------------------------------------------
  static void AddLanguageString(int id, const wchar_t* text);
  static const wchar_t* GetLanguageString(int id);  // null when unknown
  static void RemoveAllLanguageStrings();
  // "%{n}" tokens whose number is a known id; unknown ones stay. The table
  // is LanguageStrings'.
  static CUIString ReplaceLanguageTokens(const wchar_t* text);

  static bool IsHslAdjusting();
  static void GetHsl(short* h, short* s, short* l);
  // Re-adjusts the HSL images of every live manager and repaints them.
  static void SetHsl(bool adjust, short h, short s, short l);

  // Resource settings: where skin files come from, as SkinSource keeps them.
  // Start-up tells the toolkit its instance and that archives are 7z; the
  // first skinned window then sets the resource path and installs the skin
  // archive.
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The executable's folder with its final backslash; empty without an instance.
  static std::wstring GetInstancePath();
  // Always the instance: no separate resource module is ever set.
  static HINSTANCE GetResourceModule();
  // A non-empty path without a final '\' or '/' gets a backslash appended.
  static void SetResourcePath(const wchar_t* path);
  static const std::wstring& GetResourcePath();
  // Decodes the archive from memory once per process: while the archive name
  // is "membuffer" further calls change nothing, however many windows ask.
  static void SetResourceArchiveFromMemory(const void* bytes, size_t size);
  // An archive file below the resource path. Cached: opened now and kept.
  // Not cached: opened and closed around every read. An empty name selects
  // plain files below the resource path.
  static void SetResourceArchive(const wchar_t* name, bool cached);
  static const std::wstring& GetResourceArchiveName();
  static bool IsResourceArchiveCached();
  // The open archive, or none (not cached, or the bytes could not be decoded).
  static SkinArchive* GetResourceArchive();
  // Archives are 7z; the flag is kept for the start-up sequence, which sets
  // it. 7z is the only archive format this toolkit reads.
  static void SetResourceArchive7z(bool is7z);
  static bool IsResourceArchive7z();

 private:
  struct TimerRecord {
    CControlUI* control = nullptr;
    UINT key = 0;
    HWND window = nullptr;
    UINT_PTR localId = 0;
    bool killed = false;
  };
  struct NativeWindowRecord {
    CControlUI* control = nullptr;
    HWND window = nullptr;
  };
  struct WindowSurfaces;  // window DC, offscreen DC and bitmap, pen, tool tip

  // Message handling steps.
  void OnPaint();
  void LayoutPending();
  void OnMouseMove(LPARAM lParam);
  bool OnMouseHover(LPARAM lParam);
  void OnMouseLeave();
  void OnButtonDown(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnTimer(WPARAM wParam, LPARAM lParam);
  void OnClose();
  void OnWindowGone();
  void DrainAsyncNotify();
  void DeleteDelayedCleanup();
  void PostAsyncNotify();
  void ShowFocusMark(bool show);
  void PaintFocusMark(HDC dc, const RECT& area);
  void ShowTooltip(CControlUI* control);
  void HideTooltip();
  void Dispatch(CControlUI* control, int kind, POINT pt, WORD keyState, WPARAM wParam = 0, LPARAM lParam = 0,
                wchar_t key = 0);
  static WORD CurrentKeyState();
  void DeliverNotify(NotifyMsg& msg);
  void TakeWindowFocus();
  void KillFocusedControl(CControlUI* newFocus);
  void ForgetControl(CControlUI* control);
  CControlUI* FindTabStop(CControlUI* from, bool forward) const;
  bool FindShortcut(wchar_t ch);
  CControlUI* HitTest(POINT pt) const;
  FontEntry* FillMetrics(FontEntry* entry);
  ManagedFont* FindFont(int id) const;
  ImageEntry* FindImage(const wchar_t* name) const;
  // A new entry for `name` from the image set of the window's DPI.
  ImagePtr LoadImageForDpi(const wchar_t* name, const wchar_t* type, DWORD mask, bool useHsl) const;
  // Releases the bitmaps of the entries loaded for `dpi`, keeping the
  // records (controls point at them); shared ones only when no other
  // window draws at that DPI.
  void ReleaseImagesFor(UINT dpi);
  // The end of the paint TrimImagesAtNextPaint asked for.
  void ReleaseImagesNotDrawn();

  std::wstring name_;
  HWND window_ = nullptr;
  std::unique_ptr<WindowSurfaces> surfaces_;

  CControlUI* root_ = nullptr;  // owned
  CControlUI* focus_ = nullptr;
  CControlUI* hover_ = nullptr;
  CControlUI* click_ = nullptr;
  CControlUI* keyControl_ = nullptr;

  POINT lastMouse_ = {-1, -1};
  bool hoverTracking_ = false;
  bool captured_ = false;
  int tooltipWidth_ = -1;
  int hoverTime_ = 1000;

  SIZE initSize_ = {0, 0};
  SIZE minInfo_ = {0, 0};
  SIZE maxInfo_ = {0, 0};
  SIZE roundCorner_ = {0, 0};
  RECT sizeBox_ = {0, 0, 0, 0};
  RECT caption_ = {0, 0, 0, 0};

  bool firstLayout_ = true;
  bool updateNeeded_ = false;
  bool focusNeeded_ = false;
  bool offscreenPaint_ = true;
  bool noActivate_ = false;
  bool showUpdateRect_ = false;
  bool painting_ = false;
  bool asyncNotifyPosted_ = false;
  bool useVirtualWindowNames_ = false;
  bool forceShared_ = false;
  BYTE opacity_ = 255;
  BYTE layeredOpacity_ = 255;
  std::wstring layeredImage_;

  UINT_PTR lastTimerId_ = 0x1000;
  std::vector<TimerRecord> timers_;

  std::vector<INotifyUI*> notifiers_;
  std::vector<IMessageFilterUI*> preMessageFilters_;
  std::vector<IMessageFilterUI*> messageFilters_;
  std::vector<ITranslateAccelerator*> translators_;
  std::vector<CControlUI*> postPaint_;
  std::vector<NativeWindowRecord> nativeWindows_;
  std::vector<CControlUI*> delayedCleanup_;  // owned until deleted
  std::vector<std::unique_ptr<NotifyMsg>> asyncNotify_;
  std::vector<CControlUI*> mouseLeaveNeeded_;
  std::vector<IControlObserverUI*> controlObservers_;
  bool focusMarkShown_ = true;

  std::unordered_map<std::wstring, CControlUI*> names_;
  std::vector<std::pair<std::wstring, std::wstring>> customAttributes_;
  std::unordered_map<std::wstring, std::unique_ptr<CUIPtrArray>> optionGroups_;
  FontTable fonts_;
  std::unique_ptr<ManagedFont> defaultFont_;  // null: the shared default font
  std::unordered_map<std::wstring, ImagePtr> images_;
  // Replaced or removed images: controls may still point at them.
  std::vector<ImagePtr> retiredImages_;
  bool trimImages_ = false;
  std::unordered_set<const ImageEntry*> drawnImages_;  // by the paint that trims
  std::unordered_map<std::wstring, std::wstring> attributeLists_;

  DWORD disabledColor_ = 0xFFA7A6AA;
  DWORD fontColor_ = 0xFF000000;
  DWORD linkColor_ = 0xFF0000FF;
  DWORD linkHoverColor_ = 0xFFD3215F;
  DWORD selectedColor_ = 0xFFBAE4FF;
  UINT dpi_ = 96;
};

}  // namespace SkinUI

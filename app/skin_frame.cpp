/*
 * Implements the installer's window frame. DescribeSkinFile turns a skin file name into the
 * description from which the frame answers the base window's skin queries: folder, file, source
 * kind, resource id and class name. FilterMessage swallows Escape unless a drop-down list has
 * focus. OnSkinReady strips the caption and maximise-box styles, then builds the drop shadow from
 * the Window element's custom attributes. A skin that fails to load shows an error box and ends
 * the process with code 1.
 */
#include "app/skin_frame.h"

#include <wchar.h>

#include <utility>

#include "skinui/base/attribute_values.h"
#include "skinui/controls/combo.h"

using SkinUI::AttributeColor;
using SkinUI::AttributeInt;
using SkinUI::AttributeIntList;
using SkinUI::AttributeRect;
using SkinUI::CUIString;
using SkinUI::WindowImplBase;

FrameDescription DescribeSkinFile(const wchar_t* skinFile) {
  FrameDescription description;
  description.skinFile = skinFile;
  // Only the first '.' counts: "Main.Wnd.xml" gives "Main". A name without '.' is used whole as
  // the class name.
  const int dot = description.skinFile.Find(L'.');
  description.className = dot < 0 ? description.skinFile : description.skinFile.Left(dot);
  return description;
}

CSkinFrame::CSkinFrame(FrameDescription description) : description_(std::move(description)) {}

// The window is destroyed only when the handle is set and still names a live window, so a frame
// whose window is already gone does nothing.
CSkinFrame::~CSkinFrame() {
  // While this class's handlers still exist.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

LRESULT CSkinFrame::FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Escape closes an open drop-down list; otherwise the frame swallows it.
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE && !SkinUI::IsOpenCombo(manager_.GetFocus())) {
    // Marked handled with result 0, so the base filter never sees Escape.
    handled = true;
    return 0;
  }
  return WindowImplBase::FilterMessage(msg, wParam, lParam, handled);
}

const wchar_t* CSkinFrame::WindowClassName() const { return description_.className.GetData(); }
CUIString CSkinFrame::SkinFolder() const { return description_.skinFolder; }
CUIString CSkinFrame::SkinFile() const { return description_.skinFile; }
int CSkinFrame::SkinSourceKind() const { return description_.skinSourceKind; }

const wchar_t* CSkinFrame::SkinResourceId() const {
  // The id is cast to WORD because MAKEINTRESOURCEW carries 16 bits; 147 passes through unchanged.
  return MAKEINTRESOURCEW(static_cast<WORD>(description_.skinResourceId));
}

void CSkinFrame::OnSkinLoadFailed() {
  ::MessageBoxW(nullptr, L"加载资源文件失败", L"SkinUI", MB_ICONERROR);
  ::ExitProcess(1);
}

void CSkinFrame::OnSkinReady() {
  // The styles are changed only after the skin is built, taking away the system caption and the
  // maximise button style.
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_MAXIMIZEBOX));
  AttachShadow();
}

void CSkinFrame::AttachShadow() {
  auto attribute = [this](const wchar_t* name) { return manager_.GetWindowCustomAttribute(name); };
  const wchar_t* show = attribute(L"showshadow");
  // Only "true" in any case (such as "TRUE") turns the shadow on. An absent attribute or any other
  // value leaves no shadow window.
  if (!show || _wcsicmp(show, L"true") != 0) return;
  // Without layered windows (or Initialize) this does nothing, and the
  // setters below only keep their values.
  shadow_.CreateFor(hwnd_);
  shadow_.SetDpi(manager_.GetDpi());
  // The image is set only when "shadowimage" exists. The corner and hole-offset values go to
  // AttributeRect as they are, null when absent.
  if (const wchar_t* image = attribute(L"shadowimage")) {
    shadow_.SetImage(image, AttributeRect(attribute(L"shadowcorner")), AttributeRect(attribute(L"shadowholeoffset")));
  }
  // Out-of-range values are refused by the setters and leave the defaults.
  if (const wchar_t* size = attribute(L"shadowsize")) shadow_.SetSize(AttributeInt(size));
  if (const wchar_t* sharpness = attribute(L"shadowsharpness")) {
    // The int is cast to unsigned, so a negative value arrives as a very large one.
    shadow_.SetSharpness(static_cast<unsigned>(AttributeInt(sharpness)));
  }
  if (const wchar_t* darkness = attribute(L"shadowdarkness")) {
    shadow_.SetDarkness(static_cast<unsigned>(AttributeInt(darkness)));
  }
  if (const wchar_t* position = attribute(L"shadowposition")) {
    // xy is zeroed first, so any coordinate the list leaves unwritten is passed as 0.
    int xy[2] = {};
    AttributeIntList(position, xy, 2);
    shadow_.SetPosition(xy[0], xy[1]);
  }
  // A COLORREF as written: red in the low byte, the top byte ignored.
  if (const wchar_t* color = attribute(L"shadowcolor")) shadow_.SetColor(AttributeColor(color, false));
}

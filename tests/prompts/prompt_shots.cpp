// Shows each prompt skin of a skin folder and saves a picture of it, for a
// person to look at: prompt_shots.exe <skin folder> <output folder>. Works for
// the test skin and the product skin alike. Exit code: the number of prompts
// that could not be shown or saved.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out what GDI+ needs from COM.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "app/prompt_window.h"
#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"

namespace {

void Pump(DWORD ms) {
  const DWORD start = ::GetTickCount();
  MSG msg = {};
  while (::GetTickCount() - start < ms) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!SkinUI::CUIManager::TranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    ::Sleep(10);
  }
}

// The window as it is on the screen, saved as PNG.
bool SaveWindow(HWND hwnd, const std::wstring& path) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  Utils::UniqueWindowDC screen(nullptr);
  Utils::UniqueMemoryDC dc(::CreateCompatibleDC(screen.Get()));
  Utils::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.Get(), width, height));
  if (!dc || !bitmap) return false;
  {
    Utils::ScopedSelect select(dc.Get(), bitmap.Get());
    if (!::BitBlt(dc.Get(), 0, 0, width, height, screen.Get(), rc.left, rc.top, SRCCOPY)) return false;
  }
  // The PNG encoder of GDI+.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  Gdiplus::Bitmap image(bitmap.Get(), nullptr);
  return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: prompt_shots <skin folder> <output folder>\n");
    return 100;
  }
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
  SkinUI::CUIManager::SetResourcePath(argv[1]);
  const std::wstring out = std::wstring(argv[2]) + L"\\";
  ::CreateDirectoryW(argv[2], nullptr);

  int failures = 0;
  for (const wchar_t* skin :
       {L"MessageBox1Wnd.xml", L"MessageBox2Wnd.xml", L"InstalledPathTipWnd.xml", L"NetworkTipWnd.xml",
        L"ExitTipWnd.xml"}) {
    FrameDescription description = DescribeSkinFile(skin);
    description.skinSourceKind = SkinUI::kSkinFromFolder;
    CMessageBoxWnd prompt(description);
    const bool created = prompt.Create(nullptr, L"消息框", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10) != nullptr;
    if (created) {
      prompt.SetText(nullptr);
      prompt.CenterOnWorkArea();
      ::UpdateWindow(prompt.GetHWND());
      Pump(300);
    }
    const std::wstring path = out + description.className.GetData() + L".png";
    const bool saved = created && SaveWindow(prompt.GetHWND(), path);
    std::printf("%s %ls\n", saved ? "saved" : "FAILED", path.c_str());
    failures += saved ? 0 : 1;
    if (prompt.GetHWND()) ::DestroyWindow(prompt.GetHWND());
  }
  Gdiplus::GdiplusShutdown(token);
  return failures;
}

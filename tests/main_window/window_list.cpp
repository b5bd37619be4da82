// Tells the wizard driver (wizard.py) what the Windows side shows, which X
// cannot: the window class of every visible top-level window (each prompt
// skin registers its own), the process it belongs to and whether it takes
// input. Closing a window is offered too, so that the driver can end the
// demo product the way its user would, and whether a program still runs
// after its window went.
//
//   window_list              one line per visible top-level window, in Z
//                            order from the top: hwnd pid class x y width
//                            height enabled title (tab-separated, UTF-8)
//   window_list close HWND   posts WM_CLOSE to the window (hexadecimal handle)
//   window_list running EXE  exit code 0 when a process of that file name
//                            runs (case-insensitive), 1 when none does
//
// Shadows (layered windows) and the desktop are left out: nobody clicks them.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  // The output is one record a line, tab-separated.
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

BOOL CALLBACK PrintWindow(HWND hwnd, LPARAM) {
  if (!IsWindowVisible(hwnd) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) return TRUE;
  RECT r = {};
  if (!GetWindowRect(hwnd, &r)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t className[256] = {};
  GetClassNameW(hwnd, className, 256);
  wchar_t title[512] = {};
  GetWindowTextW(hwnd, title, 512);
  std::printf("%llx\t%lu\t%s\t%ld\t%ld\t%ld\t%ld\t%d\t%s\n",
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)), pid, Utf8(className).c_str(),
              r.left, r.top, r.right - r.left, r.bottom - r.top, IsWindowEnabled(hwnd) ? 1 : 0, Utf8(title).c_str());
  return TRUE;
}

bool Running(const wchar_t* exeName) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = _wcsicmp(entry.szExeFile, exeName) == 0;
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 1) {
    EnumWindows(&PrintWindow, 0);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"close") {
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[2], nullptr, 16)));
    if (!IsWindow(hwnd)) return 2;
    return PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"running") return Running(argv[2]) ? 0 : 1;
  std::fprintf(stderr, "usage: window_list [close HWND | running EXE]\n");
  return 2;
}

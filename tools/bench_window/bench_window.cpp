// Measures a GUI installer from outside its process, for scripts/bench-window.
//
//   bench_window firstpaint <program> [args...]
//       milliseconds from CreateProcess to the first painted top-level window
//   bench_window animation <seconds> <x> <y> <program> [args...]
//       marks (measure=...) around <seconds> of the first window sitting
//       idle, then around <seconds> after a click at client (x, y), for the
//       caller to read CPU times at
//   bench_window idleset <program> [args...]
//       working set of the process 2 s after its first painted window
//   bench_window install <x> <y> <timeout s> <program> [args...]
//       peak working set of the process from start until it ends or the
//       install is recorded (the installer's registry key gets its
//       "InstallPath"; the caller removes the key before); x < 0 clicks
//       nothing (an unattended run)
//
// "Painted" is judged from the screen, so that it means the same for every
// program: the window is visible and its pixels show at least a few distinct
// colours (an erased, empty window shows one or two).
// Figures go to standard output as key=value lines; the process is ended by
// the benchmark when it has what it needs.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

struct OwnedProcess {
  PROCESS_INFORMATION pi = {};
  ~OwnedProcess() {
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
  }
  bool Running() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
  void End() {
    if (Running()) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 10000);
    }
  }
};

std::wstring Quote(const std::wstring& s) {
  if (!s.empty() && s.find_first_of(L" \t\"") == std::wstring::npos) return s;
  return L"\"" + s + L"\"";
}

bool Start(int argc, wchar_t** argv, int first, OwnedProcess* process) {
  std::wstring cmd;
  for (int i = first; i < argc; ++i) cmd += (cmd.empty() ? L"" : L" ") + Quote(argv[i]);
  STARTUPINFOW si = {sizeof(si)};
  return CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process->pi) != 0;
}

struct WindowSearch {
  DWORD pid = 0;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  RECT r = {};
  if (pid != search->pid || !IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r)) return TRUE;
  // Shadows, tool tips and other helpers are not the window a user looks at.
  if (r.right - r.left < 200 || r.bottom - r.top < 150 || (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED))
    return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND VisibleWindowOf(DWORD pid) {
  WindowSearch search;
  search.pid = pid;
  EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Distinct colours on a grid over the window's screen pixels.
size_t ColoursOnScreen(HWND hwnd) {
  RECT window = {};
  if (!GetWindowRect(hwnd, &window)) return 0;
  // Only what is on the screen: a window larger than the display (the NSIS
  // reference at 192 DPI on the test display) cannot be copied whole.
  const RECT screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT r = {};
  if (!IntersectRect(&r, &window, &screenRect)) return 0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(screen);
  std::set<DWORD> colours;
  if (dib && mem) {
    HGDIOBJ old = SelectObject(mem, dib);
    if (BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY)) {
      GdiFlush();
      const DWORD* px = static_cast<const DWORD*>(bits);
      for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) colours.insert(px[static_cast<size_t>(y) * w + x] & 0xFFFFFF);
    }
    SelectObject(mem, old);
  }
  if (mem) DeleteDC(mem);
  if (dib) DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return colours.size();
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

// Waits for the first painted window; null after `timeoutMs` or when the
// process ended first.
HWND WaitForPaintedWindow(const OwnedProcess& process, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeoutMs && process.Running()) {
    HWND hwnd = VisibleWindowOf(process.pi.dwProcessId);
    if (hwnd && ColoursOnScreen(hwnd) >= 6) return hwnd;
    Sleep(2);
  }
  return nullptr;
}

void Click(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void Say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

int FirstPaint(int argc, wchar_t** argv) {
  OwnedProcess process;
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  if (!Start(argc, argv, 2, &process)) return Say("error=cannot start\n"), 1;
  HWND hwnd = WaitForPaintedWindow(process, 60000);
  QueryPerformanceCounter(&t1);
  process.End();
  if (!hwnd) return Say("error=no painted window\n"), 1;
  std::printf("first_paint_ms=%.1f\n", Seconds(t0, t1) * 1000);
  return 0;
}

int Animation(int argc, wchar_t** argv) {
  if (argc < 6) return Say("error=usage\n"), 1;
  const DWORD ms = static_cast<DWORD>(_wtoi(argv[2]) * 1000);
  OwnedProcess process;
  if (!Start(argc, argv, 5, &process)) return Say("error=cannot start\n"), 1;
  HWND hwnd = WaitForPaintedWindow(process, 60000);
  if (!hwnd) return process.End(), Say("error=no painted window\n"), 1;
  Sleep(1000);  // settle: fonts, images and the shadow are in place
  // The caller reads the CPU times at each mark (Wine does not give another
  // process's times).
  Say("measure=idle-begin\n");
  Sleep(ms);
  Say("measure=idle-end\n");
  Click(hwnd, _wtoi(argv[3]), _wtoi(argv[4]));
  Sleep(1500);  // the progress page shows and its animation starts
  Say("measure=animation-begin\n");
  Sleep(ms);
  Say("measure=animation-end\n");
  const bool alive = process.Running();
  Sleep(1000);  // the caller reads the process's times before it is ended
  process.End();
  if (!alive) return Say("error=the program ended during the measurement\n"), 1;
  return 0;
}

double WorkingSetMib(HANDLE process) {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof(pmc);
  if (!GetProcessMemoryInfo(process, &pmc, sizeof(pmc))) return 0;
  return static_cast<double>(pmc.WorkingSetSize) / (1024.0 * 1024.0);
}

int IdleWorkingSet(int argc, wchar_t** argv) {
  OwnedProcess process;
  if (!Start(argc, argv, 2, &process)) return Say("error=cannot start\n"), 1;
  HWND hwnd = WaitForPaintedWindow(process, 60000);
  if (!hwnd) return process.End(), Say("error=no painted window\n"), 1;
  Sleep(2000);
  const double mib = WorkingSetMib(process.pi.hProcess);
  process.End();
  std::printf("working_set_mib=%.1f\n", mib);
  return 0;
}

int Install(int argc, wchar_t** argv) {
  if (argc < 6) return Say("error=usage\n"), 1;
  const int x = _wtoi(argv[2]), y = _wtoi(argv[3]);
  const DWORD timeoutMs = static_cast<DWORD>(_wtoi(argv[4]) * 1000);
  OwnedProcess process;
  LARGE_INTEGER t0, t1;
  QueryPerformanceCounter(&t0);
  if (!Start(argc, argv, 5, &process)) return Say("error=cannot start\n"), 1;
  SIZE_T peak = 0;
  auto sample = [&] {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    if (GetProcessMemoryInfo(process.pi.hProcess, &pmc, sizeof(pmc))) {
      if (pmc.PeakWorkingSetSize > peak) peak = pmc.PeakWorkingSetSize;
      if (pmc.WorkingSetSize > peak) peak = pmc.WorkingSetSize;
    }
  };
  if (x >= 0) {
    HWND hwnd = WaitForPaintedWindow(process, 60000);
    if (!hwnd) return process.End(), Say("error=no painted window\n"), 1;
    Sleep(500);
    Click(hwnd, x, y);
  }
  const DWORD start = GetTickCount();
  bool recorded = false;
  while (process.Running() && !recorded && GetTickCount() - start < timeoutMs) {
    sample();
    Sleep(50);
    recorded = RegGetValueW(HKEY_CURRENT_USER, L"Software\\KorVaneSoft\\parlomind", L"InstallPath", RRF_RT_REG_SZ,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  if (recorded) {
    Sleep(500);  // the finished page paints
    sample();
  }
  const bool ended = recorded || !process.Running();
  QueryPerformanceCounter(&t1);
  // The wizard stays open on its finished page: the benchmark ends it, and
  // its exit code is then the benchmark's, not the installer's.
  const bool endedItself = !process.Running();
  process.End();
  DWORD code = 0;
  GetExitCodeProcess(process.pi.hProcess, &code);
  char exitCode[32] = "ended by the benchmark";
  if (endedItself) std::snprintf(exitCode, sizeof(exitCode), "%ld", static_cast<long>(code));
  std::printf("seconds=%.1f\nrecorded=%d\nexit_code=%s\npeak_working_set_mib=%.1f\n", Seconds(t0, t1),
              recorded ? 1 : 0, exitCode, static_cast<double>(peak) / (1024.0 * 1024.0));
  if (!ended) return Say("error=time-out\n"), 1;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 2 ? argv[1] : L"";
  if (mode == L"firstpaint") return FirstPaint(argc, argv);
  if (mode == L"animation") return Animation(argc, argv);
  if (mode == L"idleset") return IdleWorkingSet(argc, argv);
  if (mode == L"install") return Install(argc, argv);
  Say("usage: bench_window firstpaint|animation|idleset|install ...\n");
  return 2;
}

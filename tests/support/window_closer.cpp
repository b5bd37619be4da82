/*
 * A background thread polls every 50 ms for processes whose parent is this one. It posts WM_CLOSE
 * to each of their visible top-level windows not posted to before, and counts each post. The
 * destructor sets the stop flag and joins, so the loop ends within one pass.
 */
#include "tests/support/window_closer.h"

#include <tlhelp32.h>

#include <vector>

#include "utils/handle.h"

namespace TestSupport {
namespace {

std::set<DWORD> ChildProcesses() {
  std::set<DWORD> children;
  Utils::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return children;
  PROCESSENTRY32W entry = {sizeof(entry)};
  const DWORD self = GetCurrentProcessId();
  // Only direct children match, so a grandchild's windows are left alone.
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ParentProcessID == self) children.insert(entry.th32ProcessID);
  }
  return children;
}

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

}  // namespace

ChildWindowCloser::ChildWindowCloser() : worker_([this] { Watch(); }) {}

ChildWindowCloser::~ChildWindowCloser() {
  stop_ = true;
  worker_.join();
}

void ChildWindowCloser::Watch() {
  while (!stop_) {
    Sleep(50);
    const std::set<DWORD> children = ChildProcesses();
    if (children.empty()) continue;
    std::vector<HWND> windows;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      // seen_ keeps a window from being asked twice while it is still closing.
      if (!children.count(pid) || !IsWindowVisible(hwnd) || seen_.count(hwnd)) continue;
      seen_.insert(hwnd);
      PostMessageW(hwnd, WM_CLOSE, 0, 0);
      ++closed_;
    }
  }
}

}  // namespace TestSupport

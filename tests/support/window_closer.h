#pragma once
// Ends the windows of programs this test starts, the way a user would close
// them: a worker watches for visible top-level windows of this process's
// children and posts each one WM_CLOSE once. Tests that run the installer
// without -silent use it so the wizard does not wait for a user who never comes.
#include <windows.h>

#include <atomic>
#include <set>
#include <thread>

namespace TestSupport {

class ChildWindowCloser {
 public:
  ChildWindowCloser();
  ~ChildWindowCloser();  // stops watching and joins the worker
  ChildWindowCloser(const ChildWindowCloser&) = delete;
  ChildWindowCloser& operator=(const ChildWindowCloser&) = delete;

  // Windows closed so far (read after the child ended).
  size_t Closed() const { return closed_.load(); }

 private:
  void Watch();

  std::atomic<bool> stop_{false};
  std::atomic<size_t> closed_{0};
  std::set<HWND> seen_;  // the worker's own
  std::thread worker_;
};

}  // namespace TestSupport

// Stage reports crossing from the chain's workers to the window: every
// report arrives once, intact and in order, nothing is left allocated when
// the window goes, and a StageMessage the mailbox did not post is never read.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window_reports.h"

namespace {

// A message-only window that keeps the lParam of every StageMessage.
class Receiver {
 public:
  // The constructor passes `this` as the creation parameter so that Proc can find this object from
  // WM_NCCREATE on. HWND_MESSAGE makes the window message-only, so it is never shown and receives
  // only the messages sent or posted to it.
  Receiver() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Receiver::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"StageMailboxTestReceiver";
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  }
  // The destructor destroys only a window it still holds; after Destroy() hwnd_ is null, so the
  // window is not destroyed twice.
  ~Receiver() {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  // Copying is deleted because the window's user data points at this exact object.
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Destroy lets a test remove the window while the mailbox still holds it, as if the window went
  // without telling; messages still queued for it are discarded with it.
  void Destroy() {
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  // Dispatches what is queued for this window now.
  void Drain() {
    // Filtering on hwnd_ removes only this window's messages. Messages posted from worker threads
    // wait in the queue of the thread that created the window, which is the test thread.
    MSG msg;
    while (hwnd_ && ::PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  // Every StageMessage lParam, in the order Proc dispatched them.
  std::vector<LPARAM> received;

 private:
  // Messages that arrive before WM_NCCREATE stores the pointer find no user data, so self is null
  // and they go to DefWindowProcW.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<Receiver*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == StageMessage && self) {
      // Each StageMessage must carry a zero wParam; the report travels only in lParam.
      EXPECT_EQ(0u, wParam);
      self->received.push_back(lParam);
      return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
};

// Each worker's reports are built so that the worker and the index can be read back. For example,
// worker 2's report 7 has code 3000, value 0.07, cause -2007, and text with non-ASCII characters
// followed by "2:7", which checks that wide text is copied intact.
TEST(StageMailbox, ReportsFromWorkersArriveOnceIntactAndInOrder) {
  Receiver window;
  ASSERT_NE(nullptr, window.hwnd());
  auto mailbox = std::make_shared<StageMailbox>();
  mailbox->Open(window.hwnd());
  const StageCallback callback = MailboxCallback(mailbox);

  constexpr int kWorkers = 4, kEach = 50;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&callback, w] {
      for (int i = 0; i < kEach; ++i) {
        const std::wstring text = L"工人" + std::to_wstring(w) + L":" + std::to_wstring(i);
        callback(StageReport{1000 * (w + 1), i / 100.0, text.c_str(), -(1000 * w + i)});
      }
    });
  }
  // Joining before Drain ensures all 200 posts are queued before any is dispatched.
  for (std::thread& t : workers) t.join();
  window.Drain();

  ASSERT_EQ(static_cast<size_t>(kWorkers * kEach), window.received.size());
  std::vector<int> next(kWorkers, 0);
  for (LPARAM lParam : window.received) {
    std::unique_ptr<KeptStageReport> report = mailbox->Take(lParam);
    ASSERT_NE(nullptr, report);
    // The worker is recovered from the code: 3000 / 1000 - 1 = 2.
    const int w = report->code / 1000 - 1;
    ASSERT_TRUE(w >= 0 && w < kWorkers) << report->code;
    // Only each worker's own order is checked; how the workers' reports interleave is left open.
    const int i = next[w]++;  // each worker's reports in the order it made them
    EXPECT_DOUBLE_EQ(i / 100.0, report->value);
    EXPECT_EQ(-(1000 * w + i), report->cause);
    EXPECT_EQ(L"工人" + std::to_wstring(w) + L":" + std::to_wstring(i), report->text);
    EXPECT_EQ(nullptr, mailbox->Take(lParam)) << "a record is handed out once";
  }
  // Once every record has been taken, none is left allocated.
  EXPECT_EQ(0u, mailbox->Pending());
}

// The cause field is left out here, and a null text pointer is kept as an empty string.
TEST(StageMailbox, NullTextBecomesEmpty) {
  Receiver window;
  StageMailbox mailbox;
  mailbox.Open(window.hwnd());
  ASSERT_TRUE(mailbox.Post(StageReport{IST_CODE_FAIL, 2.0, nullptr}));
  window.Drain();
  ASSERT_EQ(1u, window.received.size());
  const std::unique_ptr<KeptStageReport> report = mailbox.Take(window.received[0]);
  ASSERT_NE(nullptr, report);
  EXPECT_EQ(IST_CODE_FAIL, report->code);
  EXPECT_EQ(L"", report->text);
}

// Take returns null for the address of a record it never posted, for zero, and for an arbitrary
// number. It must therefore match lParam against its own records rather than read through it.
TEST(StageMailbox, AStageMessageItDidNotPostIsNeverRead) {
  Receiver window;
  StageMailbox mailbox;
  mailbox.Open(window.hwnd());
  KeptStageReport foreign;
  EXPECT_EQ(nullptr, mailbox.Take(reinterpret_cast<LPARAM>(&foreign)));
  EXPECT_EQ(nullptr, mailbox.Take(0));
  EXPECT_EQ(nullptr, mailbox.Take(static_cast<LPARAM>(0x12345678)));
}

TEST(StageMailbox, NothingIsPostedOrKeptWithoutAWindow) {
  struct Case {
    const char* what;
    bool open, destroyWindow, closeMailbox;
  } cases[] = {
      {"never opened", false, false, false},
      {"closed with the window", true, false, true},
      {"the window went without telling", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Receiver window;
    StageMailbox mailbox;
    if (c.open) mailbox.Open(window.hwnd());
    if (c.destroyWindow) window.Destroy();
    if (c.closeMailbox) mailbox.Close();
    // Without a live, open window, Post refuses and keeps no record.
    EXPECT_FALSE(mailbox.Post(StageReport{DL_CODE_PROGRESS, 0.5, L"x"}));
    EXPECT_EQ(0u, mailbox.Pending());
  }
}

// The window went with reports still queued: their messages are gone with
// it, and Close frees the records they carried.
TEST(StageMailbox, CloseFreesTheRecordsOfDroppedMessages) {
  Receiver window;
  StageMailbox mailbox;
  mailbox.Open(window.hwnd());
  // Both posts succeed and are counted as pending, because nothing has been drained yet.
  ASSERT_TRUE(mailbox.Post(StageReport{DL_CODE_START, 1.0, L""}));
  ASSERT_TRUE(mailbox.Post(StageReport{DL_CODE_PROGRESS, 0.1, L""}));
  EXPECT_EQ(2u, mailbox.Pending());
  // Destroying the window drops both queued messages, so only Close can free their records.
  window.Destroy();
  mailbox.Close();
  EXPECT_EQ(0u, mailbox.Pending());
  EXPECT_FALSE(mailbox.Post(StageReport{DL_CODE_PROGRESS, 0.2, L""}));
}

// The orchestrator may keep its callback after the window object is gone.
TEST(StageMailbox, TheCallbackKeepsTheMailboxAlive) {
  // The mailbox is closed and its local owner goes out of scope, but the callback's shared
  // ownership keeps it alive. A call after Close posts nothing, and clearing the callback releases
  // the last owner.
  Receiver window;
  StageCallback callback;
  std::weak_ptr<StageMailbox> watch;
  {
    auto mailbox = std::make_shared<StageMailbox>();
    mailbox->Open(window.hwnd());
    watch = mailbox;
    callback = MailboxCallback(mailbox);
    mailbox->Close();
  }
  ASSERT_FALSE(watch.expired());
  callback(StageReport{DL_CODE_PROGRESS, 0.3, L"after the window"});
  EXPECT_EQ(0u, watch.lock()->Pending());
  callback = nullptr;
  EXPECT_TRUE(watch.expired());
}

}  // namespace

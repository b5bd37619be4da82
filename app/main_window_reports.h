#pragma once
// How stage reports cross from the installation's worker threads to the main
// window. A worker never touches the window: the report is copied into a
// KeptStageReport on the heap and posted as StageMessage (wParam 0, lParam the
// record). The window takes the record back from the mailbox and frees it.
//
// The mailbox keeps every record it has posted and not yet handed back, so
// that none is lost with its message: when the window goes, the records whose
// messages the system dropped with it are freed, and a report that comes
// after that is not posted at all. A StageMessage whose lParam the mailbox
// did not post (sent by anyone else, or already taken) is never read.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/stage.h"

// The window message of a stage report.
inline constexpr UINT StageMessage = 2024;
// The network check's answer, posted by its worker: wParam is the result of
// Utils::CheckNetwork.
inline constexpr UINT NetworkCheckMessage = 2025;

class StageMailbox {
 public:
  StageMailbox() = default;
  StageMailbox(const StageMailbox&) = delete;
  StageMailbox& operator=(const StageMailbox&) = delete;
  ~StageMailbox();

  // Reports go to `window` from now on.
  void Open(HWND window);
  // The window is gone: later reports are dropped, and records still waiting
  // for their (now discarded) messages are freed.
  void Close();

  // Any thread: copies the report and posts it. False when it was dropped
  // (no window, or the post failed); nothing is left allocated then.
  bool Post(const StageReport& report);
  // UI thread: the record a StageMessage carried, now owned by the caller;
  // null for an lParam this mailbox did not post or has freed.
  std::unique_ptr<KeptStageReport> Take(LPARAM lParam);

  // Records posted and not yet taken or freed.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  HWND window_ = nullptr;
  std::vector<std::unique_ptr<KeptStageReport>> pending_;
};

// The StageCallback the window gives its orchestrator: every report, on
// whatever thread, goes into `mailbox`. The callback keeps the mailbox alive
// for as long as the orchestrator keeps the callback.
StageCallback MailboxCallback(std::shared_ptr<StageMailbox> mailbox);

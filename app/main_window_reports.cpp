/*
 * Carries stage reports from worker threads to the window as heap records whose addresses travel
 * as lParam. pending_ owns each record until Take finds it by address and hands it over, or Close
 * frees it. Post drops reports until Open sets a window.
 */
#include "app/main_window_reports.h"

#include <algorithm>

StageMailbox::~StageMailbox() = default;

void StageMailbox::Open(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_ = window;
}

void StageMailbox::Close() {
  // Records are moved out under the lock and freed only when dropped leaves scope, after the lock
  // is released.
  std::vector<std::unique_ptr<KeptStageReport>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
    dropped.swap(pending_);
  }
}

bool StageMailbox::Post(const StageReport& posted) {
  auto report = std::make_unique<KeptStageReport>(posted);
  const LPARAM lParam = reinterpret_cast<LPARAM>(report.get());
  // The record is registered before its message can be handled, and the lock
  // keeps Close from running between the check and the post.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!window_) return false;
  pending_.push_back(std::move(report));
  if (::PostMessageW(window_, StageMessage, 0, lParam)) return true;
  // No message will carry this record, so it is removed and freed here.
  pending_.pop_back();
  return false;
}

std::unique_ptr<KeptStageReport> StageMailbox::Take(LPARAM lParam) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(pending_.begin(), pending_.end(), [lParam](const std::unique_ptr<KeptStageReport>& r) {
    return reinterpret_cast<LPARAM>(r.get()) == lParam;
  });
  if (it == pending_.end()) return nullptr;
  std::unique_ptr<KeptStageReport> report = std::move(*it);
  pending_.erase(it);
  return report;
}

size_t StageMailbox::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_.size();
}

StageCallback MailboxCallback(std::shared_ptr<StageMailbox> mailbox) {
  return [mailbox](const StageReport& report) { mailbox->Post(report); };
}

/*
 * Tests use these helpers to run a helper program as a private copy and to watch the reports made
 * while it runs. StandIn copies the program into a fresh temporary folder and puts its scenario
 * file beside it. It later reads the key=value record the copy writes and ends the copy if it is
 * still alive. NamedEvent makes events whose names are unique across processes, so a scenario and
 * a test can hand control back and forth. Reports gathers callback reports under one mutex and
 * lets a test block until enough have come; ExpectReports compares two report lists entry by
 * entry.
 */
#include "tests/install/stand_in.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/object_counts.h"

namespace StandInTest {

StandIn::StandIn(const std::wstring& program, const std::string& scenario, const std::wstring& subfolder) {
  // The copy and its scenario always live under this object's own temporary folder, so cases never
  // share files.
  folder_ = dir_.Path();
  if (!subfolder.empty()) {
    folder_ += L"\\" + subfolder;
    // Any failure to create the subfolder is ignored here and only shows up when the copy into it
    // fails.
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  path_ = folder_ + L"\\" + program + L".exe";
  TestSupport::CopyFileTo(TestSupport::BinDir() + L"\\" + program + L".exe", path_);
  TestSupport::WriteFileBytes(path_ + L".scenario", scenario);
}

std::map<std::wstring, std::wstring> StandIn::Record() const {
  std::map<std::wstring, std::wstring> out;
  std::string bytes;
  if (!TestSupport::ReadFileBytes(path_ + L".record", &bytes)) return out;
  // Reads the bytes as wide characters; the division drops an odd trailing byte.
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find(L'\n', begin);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(begin, end - begin);
    const size_t eq = line.find(L'=');
    // Lines without '=' are skipped. The value keeps everything after the first '=', and a
    // repeated key keeps its last value.
    if (eq != std::wstring::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    // After the last line, end equals size, so begin becomes size+1 and the loop stops.
    begin = end + 1;
  }
  return out;
}

StandIn::~StandIn() {
  const auto record = Record();
  const auto pid = record.find(L"pid");
  if (pid == record.end()) return;
  // A copy that never wrote a pid is left alone because the destructor has returned early.
  Utils::UniqueHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, std::stoul(pid->second)));
  // A zero-timeout wait that returns WAIT_TIMEOUT means the process is still running; a copy that
  // has already ended is not touched.
  if (process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process.Get(), 77);
    // Waits up to 5 s so the process has ended before the members, among them the temporary
    // folder, are destroyed.
    WaitForSingleObject(process.Get(), 5000);
  }
}

NamedEvent::NamedEvent() {
  static LONG counter = 0;
  // The process id plus a shared counter keep names distinct between tests and test processes,
  // e.g. the third event in process 4242 is "stand_in_4242_3".
  name_ = "stand_in_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(InterlockedIncrement(&counter));
  // Manual reset, initially unset: once Set, every later wait succeeds.
  event_.Reset(CreateEventA(nullptr, TRUE, FALSE, name_.c_str()));
}

StageCallback Reports::Callback() {
  // Captures this, so the Reports object must outlive every use of the callback.
  return [this](const StageReport& report) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A null text is stored as "(null)" so comparisons still work.
    reports_.push_back({report.code, report.value, report.text ? report.text : L"(null)"});
    // Wakes every WaitCount caller, which then recounts.
    changed_.notify_all();
  };
}

bool Reports::WaitCount(int32_t code, size_t count, DWORD ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate counts matches over the whole list on each wake. It returns false only if fewer
  // than count have come when ms runs out.
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    size_t n = 0;
    for (const auto& r : reports_) n += r.code == code;
    return n >= count;
  });
}

std::vector<Report> Reports::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy taken under the lock, so Codes, Count and First work on a stable snapshot.
  return reports_;
}

std::vector<int32_t> Reports::Codes() const {
  std::vector<int32_t> out;
  for (const auto& r : All()) out.push_back(r.code);
  return out;
}

size_t Reports::Count(int32_t code) const {
  size_t n = 0;
  for (const auto& r : All()) n += r.code == code;
  return n;
}

Report Reports::First(int32_t code) const {
  for (const auto& r : All())
    if (r.code == code) return r;
  // A default Report: code 0, value 0.0, empty text.
  return {};
}

// Wine's GetProcessHandleCount answers 0; the system-wide handle table
// (SystemHandleInformation) lists every handle with its owner.
DWORD HandleCount() { return TestSupport::KernelHandles(); }

void ExpectReports(const std::vector<Report>& expected, const std::vector<Report>& actual, const std::string& name) {
  // ASSERT returns on a size mismatch, so the loop below never indexes past either list.
  ASSERT_EQ(expected.size(), actual.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].code, actual[i].code) << name << " #" << i;
    EXPECT_DOUBLE_EQ(expected[i].value, actual[i].value) << name << " #" << i;
    EXPECT_EQ(expected[i].text, actual[i].text) << name << " #" << i;
  }
}

}  // namespace StandInTest

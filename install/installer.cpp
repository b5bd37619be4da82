#include "install/installer.h"

#include <exception>

#include "install/console_protocol.h"
#include "utils/log.h"

namespace {
const wchar_t* Flag(bool on) { return on ? L"true" : L"false"; }
constexpr DWORD kExitCheckPauseMs = 100;
}  // namespace

CInstaller::CInstaller(StageCallback callback, std::wstring quotedPackagePath)
    : callback_(std::move(callback)), quotedPackagePath_(std::move(quotedPackagePath)) {}

CInstaller::~CInstaller() { thread_.reset(); }

void CInstaller::SetOptions(const InstallerOptions& options) { options_ = options; }

std::wstring CInstaller::BuildCommandLine() const {
  std::wstring line = quotedPackagePath_;
  line += L" /S -console=show -version=1.0.0";
  line += L" -adminact=";
  line += Flag(options_.consoleUserAdmin);
  line += L" -authorizationact=";
  line += Flag(options_.processAdmin);
  line += L" -dsc=";
  line += Flag(options_.desktopShortcut);
  line += L" -ssc=";
  line += Flag(options_.quickLaunchShortcut);
  if (!options_.language.empty()) line += L" -inslang=\"" + options_.language + L"\"";
  if (!options_.packageArguments.empty()) line += L" " + options_.packageArguments;
  if (!options_.installFolder.empty()) {
    line += L" -instdir=\"" + options_.installFolder + L"\"";
    line += L" /D=" + options_.installFolder;  // the package's installer reads /D= unquoted, and only as the last word
  }
  return line;
}

void CInstaller::Start(Utils::FileLock package) {
  // The earlier run reads the command line, the package and the child; it has
  // to be over before any of them is touched.
  thread_.reset();
  commandLine_ = BuildCommandLine();
  package_ = std::move(package);
  thread_ = Utils::Thread::Launch(this, L"ABDEF", [](void* self) -> unsigned {
    static_cast<CInstaller*>(self)->Run();
    return 0;
  });
  if (!thread_->Started()) {
    // Nobody else would report: the package could not be started. Whoever
    // hears of it may delete the package, so it is let go first.
    package_.Close();
    WriteLog(L"the package run did not start:%lu\r\n", thread_->Error());
    Report(IST_CODE_FAIL, 2.0);
  }
}

void CInstaller::Report(int32_t code, double value, const wchar_t* text) {
  if (callback_) callback_(StageReport{code, value, text});
}

void CInstaller::Run() {
  // Held as it was checked until its process exists: the system opens it
  // again to start it, and nobody may have changed it in between.
  Utils::FileLock package = std::move(package_);
  if (package)
    WriteLog(L"the package is held as it was checked until it starts: %s\r\n", package.Path().c_str());
  else
    WriteLog(L"the package is started by its path alone, nothing held it since a check\r\n");
  Report(IST_CODE_START, 0.0);
  Report(IST_CODE_PROGRESS, 0.0);

  child_.reset();
  bool launched = false;
  try {
    child_ = std::make_unique<ChildProcess>();
    child_->Launch(commandLine_);
    launched = true;
  } catch (const std::exception&) {
    child_.reset();
  }
  // Every end is reported after this, and the reports' receiver deletes the package.
  package.Close();
  if (!launched) {
    Report(IST_CODE_FAIL, 2.0);
    return;
  }

  bool exited = false;
  bool succeeded = false;
  bool failedSilently = false;
  DWORD exitCode = STILL_ACTIVE;
  for (;;) {
    const auto chunk = child_->ReadChunk(static_cast<unsigned>(codePage_));
    if (chunk && Parse(*chunk) != ConsoleProtocol::kNoFinalState) break;  // the package has spoken
    if (exited) {
      // Everything the package wrote before it ended still counts: a
      // "State=Fail" in its last kilobytes must not turn into a success. Only
      // what is already in the pipe, and bounded, so a grandchild that kept
      // the output cannot hold the run.
      int state = ConsoleProtocol::kNoFinalState;
      for (int reads = 0; reads < ChildProcess::kMaxReadsAfterEnd && state == ConsoleProtocol::kNoFinalState; ++reads) {
        const auto more = child_->ReadAvailable(static_cast<unsigned>(codePage_));
        if (!more) break;
        state = Parse(*more);
      }
      // The line the last read left unfinished is the package's last word.
      if (state == ConsoleProtocol::kNoFinalState) {
        const auto rest = child_->TakeRemainder(static_cast<unsigned>(codePage_));
        if (rest) state = Parse(*rest);
      }
      // Silence is no proof of success: a package that ends without a final
      // state counts as installed only when it ends with 0 (a package that
      // does not speak the protocol); any other code is a crash or a refusal.
      if (state == ConsoleProtocol::kNoFinalState) {
        succeeded = exitCode == 0;
        failedSilently = !succeeded;
      }
      break;
    }
    exitCode = child_->ExitCode();
    // A package that talks fills the pipe faster than a paused reader drains
    // it and then waits for us: read on at once while output comes, and
    // pause only when the output is closed and the package still runs.
    if (!chunk && exitCode == STILL_ACTIVE) Sleep(kExitCheckPauseMs);
    exited = exitCode != STILL_ACTIVE;
  }

  // After a final state nobody reads the output any more; keep emptying the
  // pipe so the package can still write while it finishes.
  if (!succeeded) child_->DiscardUntilExit();
  child_->Wait();
  child_->CloseAll();
  child_.reset();
  if (succeeded) Report(IST_CODE_SUCCESS, 1.0);
  if (failedSilently) {
    WriteLog(L"package ended with exit code %lu (0x%08lX) and no final state\r\n", exitCode, exitCode);
    Report(IST_CODE_FAIL, kEndedWithoutStateValue, kMsgPackageFailed);
  }
}

/*
 * Runs the unattended install. It picks the target folder from the install record and
 * "-installdir", then refuses early with an exit code when the product or its old uninstaller is
 * running, the folder is not a full path or cannot be created, there is too little room, or the
 * network check fails. Otherwise it starts the download-and-install chain. The chain's reports
 * come in on its worker threads, are queued, and are handled here one by one. Record reports
 * update the InstallLocation, and each final code maps to an exit code. The install record is
 * saved only on success.
 */
#include "app/silent_install.h"

#include <windows.h>
#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "app/analytics_identity.h"
#include "app/command_line.h"
#include "app/install_chain.h"
#include "app/install_location.h"
#include "app/main_window_checks.h"
#include "app/settings.h"
#include "install/download_installer.h"
#include "install/install_record.h"
#include "utils/disk.h"
#include "utils/log.h"
#include "utils/network.h"
#include "utils/probes.h"
#include "utils/text.h"

namespace {
// Reports arrive on worker threads; they are handled here in arrival order on
// the thread that runs the install, as the window handles its posted copies.
class ReportQueue {
 public:
  // The lock is released before notifying, so the woken Pop can take the mutex at once. Each
  // StageReport is stored as a KeptStageReport built from it.
  void Push(const StageReport& report) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.emplace_back(report);
    }
    ready_.notify_one();
  }
  KeptStageReport Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks until a report is queued, and the predicate guards against spurious wake-ups. There
    // is no timeout, so a chain that stops reporting leaves this thread waiting.
    ready_.wait(lock, [this] { return !reports_.empty(); });
    KeptStageReport r = std::move(reports_.front());
    reports_.pop_front();
    return r;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<KeptStageReport> reports_;
};

// With insNew set the check is skipped. Otherwise either the old uninstaller's copy or
// parlomind.exe running refuses the install.
bool ProductOrUninstallerRunning() {
  if (g_settings.insNew) return false;
  return Utils::FindRunningProcess(kOldUninstallerCopyName) != 0 || Utils::FindRunningProcess(L"parlomind.exe") != 0;
}

// Free bytes on the folder's drive: for "D:\Apps\parlomind" the query is made for "D:".
uint64_t FreeBytes(const std::wstring& folder) {
  // The drive and its colon; empty for a path without one. Any first
  // character is taken here, not only DriveOfFolder's letters.
  const std::wstring drive = folder.size() >= 2 && folder[1] == L':' ? folder.substr(0, 2) : std::wstring();
  Utils::HardDiskManager disk;  // a failed query leaves 0 free
  disk.CheckFreeSpace(drive);
  return disk.freeBytesAvailable;
}

// "-installdir" is the custom page's folder box: trimmed, the default folder
// as it is, any other folder with "\parlomind" appended. Without a value it
// names no folder, and the default one is taken as without the option.
std::wstring ChosenFolder(const CommandLineOptions& options, InstallLocation* location) {
  // A value made only of spaces trims to empty and is treated like no value.
  const std::wstring typed = Utils::Trim(options.GetOptionString(L"-installdir"));
  if (typed.empty()) {
    if (options.Has(L"-installdir")) WriteLog(L"-installdir names no folder: the default one is taken\r\n");
    return location->ResolveDefaultInstallDir();
  }
  return location->ChosenInstallDir(typed);
}

// COM is released only when this call's CoInitialize succeeded (S_OK or S_FALSE), so the calls
// stay balanced.
uint32_t CheckNetworkOnce() {
  const HRESULT hr = CoInitialize(nullptr);
  const uint32_t result = Utils::CheckNetwork();
  if (SUCCEEDED(hr)) CoUninitialize();
  return result;
}
}  // namespace

int RunSilentInstall(const CommandLineOptions& options, const SilentInstallSeams& seams) {
  // The record is loaded before the folder is chosen, because ChosenFolder asks this location for
  // the default folder.
  InstallLocation location;
  location.LoadInstallRecord();
  const std::wstring folder = ChosenFolder(options, &location);
  WriteLog(L"silent install into %s\r\n", folder.c_str());

  // Checked before the folder is prepared, so a refusal here creates no folder.
  if (ProductOrUninstallerRunning()) {
    WriteLog(L"silent install refused: the product or its old uninstaller is running\r\n");
    return kSilentPrecheckRefused;
  }
  std::wstring createdFolder;
  // PrepareInstallFolder may create the folder. The name it reports in createdFolder is handed to
  // the job below.
  switch (PrepareInstallFolder(folder, &createdFolder)) {
    case InstallFolderCheck::Ready:
      break;
    case InstallFolderCheck::NotFullPath:
      WriteLog(L"silent install refused: the folder is not a full path: %s\r\n", folder.c_str());
      return kSilentPrecheckRefused;
    case InstallFolderCheck::CannotCreate:
      WriteLog(L"silent install refused: cannot create %s\r\n", folder.c_str());
      return kSilentPrecheckRefused;
  }
  const uint64_t freeBytes = FreeBytes(folder);
  if (!HasRoomForInstall(freeBytes)) {
    // Only for the log: 2147483648 free bytes print as 2.00 GiB.
    const double freeGiB = static_cast<double>(freeBytes) / (1024.0 * 1024.0 * 1024.0);
    WriteLog(L"silent install refused: %.2f GiB free\r\n", freeGiB);
    return kSilentPrecheckRefused;
  }

  location.installPath = folder;
  // When IsOverrideDisabled holds for this folder, the chain gets an empty old uninstaller.
  const std::wstring oldUninstaller = location.IsOverrideDisabled(folder) ? L"" : location.registeredUninstaller;

  if (g_settings.isCheckNet) {
    const uint32_t net = seams.checkNetwork ? seams.checkNetwork() : CheckNetworkOnce();
    // Values of 0x10000 and above refuse the install, and lower values pass. Tests replace the
    // system check through the seam.
    if (net >= 0x10000) {
      WriteLog(L"silent install refused: network check 0x%08X\r\n", net);
      return kSilentNetworkNegative;
    }
  }

  ReportQueue queue;
  InstallJob job = JobFromSettings(g_settings);
  job.oldInstallDir = location.registeredInstallPath;
  job.oldUninstaller = oldUninstaller;
  job.installDir = folder;
  job.consoleUserIsAdmin = location.consoleUserIsAdmin;
  job.processIsAdmin = location.processIsAdmin;
  job.createdFolder = createdFolder;
  // The callback only queues reports, so every report is handled below on this thread. The queue
  // is declared before the chain, so it is destroyed after the chain that holds a reference to it.
  CDownloadInstaller chain([&queue](const StageReport& report) { queue.Push(report); });
  chain.Configure(std::move(job));
  chain.Start();

  for (;;) {
    const KeptStageReport r = queue.Pop();
    // Reports that ApplyRecordReport consumes only update the location and are not looked at
    // further.
    if (ApplyRecordReport(r.code, r.text, &location)) continue;
    switch (r.code) {
      case IST_CODE_START:
        // Written at the start for the chosen path. It is written again on success, after record
        // reports may have changed installPath.
        WriteAnalyticsIdentity(location.installPath);
        break;
      case IST_CODE_SUCCESS:
        location.SaveInstallRecord();
        WriteAnalyticsIdentity(location.installPath);
        WriteLog(L"silent install finished into %s\r\n", location.installPath.c_str());
        return kSilentInstalled;
      case IST_CODE_FAIL:
        WriteLog(L"silent install: the package failed (%g) %s\r\n", LoggedFigure(r.value, r.cause), r.text.c_str());
        return kSilentPackageFailed;
      case DL_CODE_FAIL:
        WriteLog(L"silent install: the download failed (%g) %s\r\n", LoggedFigure(r.value, r.cause), r.text.c_str());
        return kSilentDownloadFailed;
      case UNIST_CODE_FAIL:
      case UNIST_CODE_ERROR:
        WriteLog(L"silent install: the old version was not removed (%g) %s\r\n", LoggedFigure(r.value, r.cause), r.text.c_str());
        return kSilentRemovalFailed;
      // Progress and any other codes keep the loop waiting.
      default:
        break;
    }
  }
}

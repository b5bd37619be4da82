#include "install/download_installer.h"

#include <windows.h>
#include <shlwapi.h>

#include "download/downloader.h"
#include "download/proxy_resolver.h"
#include "install/installer.h"
#include "install/uninstaller.h"
#include "utils/disk.h"
#include "utils/log.h"
#include "utils/probes.h"

namespace {
// The package path of the last clean-up: a package left under an earlier
// install folder is deleted at the next one.
std::wstring lastPackagePath;
}  // namespace

CDownloadInstaller::CDownloadInstaller(StageCallback windowCallback) : windowCallback_(std::move(windowCallback)) {}

CDownloadInstaller::~CDownloadInstaller() {
  uninstaller_.reset();
  downloader_.reset();
  installer_.reset();
}

Download::PackageGate CDownloadInstaller::PackageGate() const {
  return Download::PackageGate{Download::BuiltInPublisherPin(), acceptedPackage_};
}

void CDownloadInstaller::Configure(InstallJob job) {
  job_ = std::move(job);
  createdFolder_ = job_.createdFolder;
}

namespace {
// A package reports its final state just before it exits, so right after
// "State=Success" its file is still a running image and cannot be deleted.
// Give it a few seconds to end; a package that lingers longer leaves its file
// to the next clean-up (lastPackagePath).
void DeletePackageFile(const std::wstring& path) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (DeleteFileW(path.c_str())) return;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return;  // gone already, or for good
    Sleep(100);
  }
  WriteLog(L"package file still in use, left for later: %s\r\n", path.c_str());
}
}  // namespace

void CDownloadInstaller::CleanUpPackage() {
  DeletePackageFile(packagePath_);
  if (!lastPackagePath.empty() && lastPackagePath != packagePath_) DeletePackageFile(lastPackagePath);
  lastPackagePath = packagePath_;
}

void CDownloadInstaller::Start() {
  packagePath_ = job_.installDir + L"\\__Package_parlomind.exe";
  WriteLog(L"DL_TYPE=%d\r\n", job_.downloadType);

  // Every report goes to the window first, then the stage takes its step.
  StageCallback downloadStage = [this](const StageReport& report) {
    windowCallback_(report);
    switch (report.code) {
      case DL_CODE_START: {
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        std::wstring created;
        Utils::CreateFolderTree(job_.installDir, &created);
        if (createdFolder_.empty()) createdFolder_ = created;
        // The downloader keeps the package path of the Start that made it; a
        // failed download may have removed that folder since.
        if (downloadFolder_ != job_.installDir) Utils::CreateFolderTree(downloadFolder_);
        break;
      }
      case DL_CODE_PROGRESS:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case DL_CODE_SUCCESS:
        WriteLog(L"DOWNLOAD_SUCCESS\r\n");
        installer_->Start(acceptedPackage_->Take());
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case DL_CODE_FAIL:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        acceptedPackage_->Take();  // a failed download hands nothing over; were it to, the clean-up must win
        CleanUpPackage();
        Utils::RemoveEmptyFolders(job_.installDir, createdFolder_);
        break;
      case DL_CODE_RETRY:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        downloader_->Start();
        break;
      default:
        break;
    }
  };
  StageCallback uninstallStage = [this](const StageReport& report) {
    windowCallback_(report);
    switch (report.code) {
      case UNIST_CODE_START:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case UNIST_CODE_PROGRESS:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case UNIST_CODE_SUCCESS:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        if (installer_) downloader_->Start();
        break;
      case UNIST_CODE_FAIL:  // the chain stops here
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case UNIST_CODE_ERROR:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      default:
        break;
    }
  };
  StageCallback installStage = [this](const StageReport& report) {
    windowCallback_(report);
    switch (report.code) {
      case IST_CODE_START:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        break;
      case IST_CODE_SUCCESS:
        WriteLog(L"INSTALL_SUCCESS\r\n");
        CleanUpPackage();
        break;
      case IST_CODE_FAIL:
        WriteLog(L"%s\r\n", StageCodeName(report.code));
        CleanUpPackage();
        break;
      default:
        break;
    }
  };

  if (!downloader_) {
    downloadFolder_ = job_.installDir;
    if (job_.downloaderFactory) {
      downloader_ = job_.downloaderFactory(job_.downloadType, downloadStage, job_.packageUrl, packagePath_);
    } else {
      DownloadRequest request;
      request.type = job_.downloadType;
      request.url = job_.packageUrl;
      request.targetPath = packagePath_;
      request.gate = PackageGate();
      request.curlReady = job_.curlReady;
      if (!proxy_) proxy_ = std::make_shared<Download::ProxyResolver>(job_.proxySetting);
      request.proxy = proxy_;
      downloader_ = CreateDownloader(request, downloadStage);
    }
  }
  if (!installer_) installer_ = std::make_unique<CInstaller>(installStage, L"\"" + packagePath_ + L"\"");
  InstallerOptions options;
  options.installFolder = job_.installDir;
  options.desktopShortcut = job_.desktopShortcut;
  options.quickLaunchShortcut = job_.quickLaunchShortcut;
  options.consoleUserAdmin = job_.consoleUserIsAdmin;
  options.processAdmin = job_.processIsAdmin;
  options.language = job_.language;
  options.packageArguments = job_.packageArguments;
  installer_->SetOptions(options);

  const std::wstring& oldUninstallerPath = job_.oldUninstaller;
  if (!oldUninstallerPath.empty() && PathFileExistsW(oldUninstallerPath.c_str())) {
    const std::wstring temp = Utils::GetInstallerTempFolder();
    // The folder ends with a backslash already; the doubled one is harmless.
    const std::wstring copyPath = temp.empty() ? std::wstring() : temp + L"\\" + kOldUninstallerCopyName;
    wchar_t oldFolder[MAX_PATH] = {};
    lstrcpynW(oldFolder, oldUninstallerPath.c_str(), MAX_PATH);
    PathRemoveFileSpecW(oldFolder);
    CopyFileW(oldUninstallerPath.c_str(), copyPath.c_str(), FALSE);  // a failed copy shows as 5004
    uninstaller_ = std::make_unique<UnInstaller>(uninstallStage, copyPath, oldFolder);
    if (job_.installOverRunningProduct) {
      // Install over a running product: wait (on the caller's thread) until it is gone.
      bool running = true;
      while (running) {
        running = Utils::FindRunningProcess(L"parlomind.exe") != 0;
        Sleep(100);
      }
    }
    uninstaller_->Start();
    return;
  }
  downloader_->Start();
}

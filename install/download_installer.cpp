#include "install/download_installer.h"

#include <windows.h>
#include <shlwapi.h>

#include "download/downloader.h"
#include "download/offline_package.h"
#include "download/proxy_resolver.h"
#include "install/installer.h"
#include "install/package_sources.h"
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
  // In order: a source's worker may be starting the next one.
  for (auto& downloader : downloaders_) downloader.reset();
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

  // A new attempt starts from the first source, and shows its progress anew.
  startShown_ = false;
  progressShown_ = 0.0;
  haveFirstFailure_ = false;
  firstFailure_ = KeptStageReport();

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
        if (installer_) StartSource(0);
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

  if (downloaders_.empty()) MakeDownloaders();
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
  StartSource(0);
}

void CDownloadInstaller::MakeDownloaders() {
  downloadFolder_ = job_.installDir;
  if (!proxy_ && !job_.downloaderFactory) proxy_ = std::make_shared<Download::ProxyResolver>(job_.proxySetting);
  const auto stageOf = [this](size_t source) {
    return [this, source](const StageReport& report) { OnDownloadReport(source, report); };
  };

  // A package file beside the installer, named as the URL's last segment.
  const std::wstring offlineName = Download::OfflinePackageName(job_.packageUrl);
  const std::wstring offlinePath =
      job_.offlineFolder.empty() || offlineName.empty() ? std::wstring() : job_.offlineFolder + L"\\" + offlineName;
  const DWORD attributes = offlinePath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(offlinePath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    WriteLog(L"offline package beside the installer: %s\r\n", offlinePath.c_str());
    Download::OfflinePackageRequest request;
    request.sourcePath = offlinePath;
    request.url = job_.packageUrl;
    request.targetPath = packagePath_;
    request.gate = PackageGate();
    request.curlReady = job_.curlReady;
    request.proxy = proxy_;
    downloaders_.push_back(std::make_unique<COfflinePackage>(stageOf(downloaders_.size()), std::move(request)));
    sourceNames_.push_back(offlinePath);
    firstSourceOffline_ = true;
  }

  for (const std::wstring& url : PackageUrls(job_.packageUrl, job_.mirrorUrls)) {
    const StageCallback stage = stageOf(downloaders_.size());
    if (job_.downloaderFactory) {
      downloaders_.push_back(job_.downloaderFactory(job_.downloadType, stage, url, packagePath_));
    } else {
      DownloadRequest request;
      request.type = job_.downloadType;
      request.url = url;
      request.targetPath = packagePath_;
      request.gate = PackageGate();
      request.curlReady = job_.curlReady;
      request.proxy = proxy_;
      downloaders_.push_back(CreateDownloader(request, stage));
    }
    sourceNames_.push_back(url);
  }
}

void CDownloadInstaller::StartSource(size_t source) {
  if (source > 0) WriteLog(L"the package from %s\r\n", sourceNames_[source].c_str());
  downloaders_[source]->Start();
}

// Every report goes to the window first, then the stage takes its step; but
// a source's failure with another source left goes to the next source instead.
void CDownloadInstaller::OnDownloadReport(size_t source, const StageReport& report) {
  switch (report.code) {
    case DL_CODE_START: {
      // The download has started once for the owner, whichever source goes on.
      // A retry of the same source starts it again, as before.
      if (!startShown_ || source == lastStartedSource_) windowCallback_(report);
      startShown_ = true;
      lastStartedSource_ = source;
      WriteLog(L"%s\r\n", StageCodeName(report.code));
      std::wstring created;
      Utils::CreateFolderTree(job_.installDir, &created);
      if (createdFolder_.empty()) createdFolder_ = created;
      // The downloader keeps the package path of the Start that made it; a
      // failed download may have removed that folder since.
      if (downloadFolder_ != job_.installDir) Utils::CreateFolderTree(downloadFolder_);
      break;
    }
    case DL_CODE_PROGRESS: {
      // A retry, or the next source, begins again from nothing; the owner's
      // bar stays where it was until the new transfer passes it.
      if (report.value > progressShown_) progressShown_ = report.value;
      StageReport shown = report;
      shown.value = progressShown_;
      windowCallback_(shown);
      WriteLog(L"%s\r\n", StageCodeName(report.code));
      break;
    }
    case DL_CODE_SUCCESS:
      windowCallback_(report);
      WriteLog(L"DOWNLOAD_SUCCESS\r\n");
      installer_->Start(acceptedPackage_->Take());
      WriteLog(L"%s\r\n", StageCodeName(report.code));
      break;
    case DL_CODE_FAIL: {
      WriteLog(L"%s\r\n", StageCodeName(report.code));
      acceptedPackage_->Take();  // a failed download hands nothing over; were it to, the clean-up must win
      const bool offline = firstSourceOffline_ && source == 0;
      if (!offline) {
        WriteLog(L"the download from %s failed (%g) %s\r\n", sourceNames_[source].c_str(),
                 LoggedFigure(report.value, report.cause), report.text);
        if (!haveFirstFailure_) {
          haveFirstFailure_ = true;
          firstFailure_ = KeptStageReport(report);
        }
      }
      if (source + 1 < downloaders_.size()) {
        StartSource(source + 1);
        break;
      }
      const KeptStageReport& failure = haveFirstFailure_ ? firstFailure_ : KeptStageReport(report);
      windowCallback_(StageReport{failure.code, failure.value, failure.text.c_str(), failure.cause});
      CleanUpPackage();
      Utils::RemoveEmptyFolders(job_.installDir, createdFolder_);
      break;
    }
    case DL_CODE_RETRY:
      windowCallback_(report);
      WriteLog(L"%s\r\n", StageCodeName(report.code));
      downloaders_[source]->Start();
      break;
    default:
      windowCallback_(report);
      break;
  }
}

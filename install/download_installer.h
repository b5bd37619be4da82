#pragma once
// Chains one installation: remove the installed older version through its own
// uninstaller, download the package, run it. Each stage reports through a
// StageCallback; every report is forwarded first, unchanged and exactly once,
// to the owner's callback, and only then does the chain take its next step:
//
//   old uninstaller -> (5003) download -> (1003) package run -> 2003 / 2004
//                   \-> 5004/5005 stop   \-> 1004 stop, 1005 download again
//
// After 1004 the package is deleted, and so is the install folder when this
// install created it and it is empty.
//
// The package comes from the first of its sources that delivers it: a file
// beside the installer named as the URL's last segment (download/
// offline_package.h), then the package URL, then each mirror
// (install/package_sources.h), each with a downloader of its own. A source
// that fails for good, after its own retries, hands over to the next one
// from the start; only the last one's failure reaches the owner, as 1004
// with the first URL's failure (every one is logged). The owner never sees
// the download step back: 1001 comes once per attempt, and progress never
// drops below what was reported before.
//
// The stages run on worker threads and start one another from there; Start()
// itself returns at once (except that "-insnew" waits for a running product).
// The downloader and the package installer made by the first Start() are
// kept for later attempts.
//
// The package that runs is the package that was checked: the downloader's
// check hands the accepted file over held (download/package_gate.h), and on
// 1003 the held file goes on to the package run, which lets it go once the
// package's process exists.
#include <memory>
#include <string>
#include <vector>

#include "download/package_gate.h"
#include "download/stage.h"
#include "install/install_job.h"

class CDownloader;
class CInstaller;
namespace Download {
class ProxyResolver;
}
class UnInstaller;

class CDownloadInstaller {
 public:
  explicit CDownloadInstaller(StageCallback windowCallback);
  // Waits for the running stages: the uninstaller first (it may start the
  // download), then the downloader (it may start the package), then the package.
  ~CDownloadInstaller();
  CDownloadInstaller(const CDownloadInstaller&) = delete;
  CDownloadInstaller& operator=(const CDownloadInstaller&) = delete;

  // The job the next Start() runs; not to be called while a chain runs. The
  // download type, URL and downloader factory of the job at the first Start()
  // choose the downloader for every later one.
  void Configure(InstallJob job);
  void Start();

  // <install folder>\__Package_parlomind.exe, composed by Start().
  const std::wstring& PackagePath() const { return packagePath_; }

  // What the downloader checks the package against (the built-in publisher
  // pin), and the hand-over its check puts the accepted package into. A
  // test's downloader (InstallJob::downloaderFactory) that checks its file
  // with PackageGate() hands it over held.
  Download::PackageGate PackageGate() const;

 private:
  void CleanUpPackage();
  // Makes a downloader for every source, once.
  void MakeDownloaders();
  void OnDownloadReport(size_t source, const StageReport& report);
  void StartSource(size_t source);

  // Between the download's check and the package run; its owners are this
  // object and the downloader's gate.
  std::shared_ptr<Download::AcceptedPackage> acceptedPackage_ = std::make_shared<Download::AcceptedPackage>();
  std::unique_ptr<UnInstaller> uninstaller_;
  // One per source, in the order they are tried; made by the first Start()
  // and kept until this object goes, so that a source's worker may start the
  // next one from its callback.
  std::vector<std::unique_ptr<CDownloader>> downloaders_;
  std::vector<std::wstring> sourceNames_;  // for the log: the URL, or the file's path
  bool firstSourceOffline_ = false;
  // Of the current attempt; touched by one stage at a time (see Start()).
  bool startShown_ = false;
  size_t lastStartedSource_ = 0;
  double progressShown_ = 0.0;
  bool haveFirstFailure_ = false;
  KeptStageReport firstFailure_;  // the first URL's failure, for the final report
  std::unique_ptr<CInstaller> installer_;
  // Made with the first downloader; its one lookup serves every attempt.
  std::shared_ptr<Download::ProxyResolver> proxy_;
  InstallJob job_;
  std::wstring packagePath_;
  std::wstring createdFolder_;   // see InstallJob::createdFolder; completed by the download's start
  std::wstring downloadFolder_;  // the install folder when the downloader was made: its package goes there
  StageCallback windowCallback_;
};

// The working folder's copy of the old uninstaller.
inline constexpr wchar_t kOldUninstallerCopyName[] = L"parlomind_un_asa.exe";

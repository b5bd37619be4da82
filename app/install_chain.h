#pragma once
// What the main window asks of the installation chain: take a job, start it.
// The window makes its chain once, when its skin is ready, and hears from it
// only through the StageCallback it gave; destroying the chain waits for its
// workers. The installer's chain is the orchestrator (CDownloadInstaller);
// tests put one of their own in its place.
#include <memory>
#include <string>

#include "install/download_installer.h"
#include "install/stage.h"

// One installation as the window hands it over.
struct InstallJob {
  std::wstring packageUrl;
  std::wstring oldInstallDir;   // the earlier installation's folder, or empty
  std::wstring oldUninstaller;  // run first when not empty
  std::wstring installDir;
  bool desktopShortcut = true;
  bool quickLaunchShortcut = true;
  bool consoleUserIsAdmin = true;
  bool processIsAdmin = true;
  std::wstring language;  // the package's "-inslang="; empty gives none
  std::wstring createdFolder;  // the highest folder of installDir made for this job; empty: none
};

class InstallChain {
 public:
  virtual ~InstallChain() = default;
  // The job the next Start() runs.
  virtual void Configure(const InstallJob& job) = 0;
  // Returns at once; what follows arrives through the chain's StageCallback.
  virtual void Start() = 0;
};

// The orchestrator behind the window's interface; `downloaderFactory`, when
// set, replaces the downloader the download type selects.
std::unique_ptr<InstallChain> MakeOrchestratorChain(StageCallback reports,
                                                    CDownloadInstaller::DownloaderFactory downloaderFactory);

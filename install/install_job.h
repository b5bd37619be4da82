#pragma once
// One installation, handed whole to the chain. The window and the unattended
// run fill it from the settings, the install record and the user's choices;
// the orchestrator, the package installer and the downloader take from it
// what they need when the chain starts. No worker reads process-wide settings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "download/downloader.h"

// Makes the downloader of one job; tests put their own in place of the one the
// download type selects.
using DownloaderFactory = std::function<std::unique_ptr<CDownloader>(
    int downloadType, StageCallback callback, const std::wstring& url, const std::wstring& targetPath)>;

struct InstallJob {
  std::wstring packageUrl;
  // Tried in this order when the package URL fails for good; a mirror
  // without the package URL's digest segment is refused (install/package_sources.h).
  std::vector<std::wstring> mirrorUrls;
  // Where a package file beside the installer may lie (the executable's
  // folder); empty: none is looked for (download/offline_package.h).
  std::wstring offlineFolder;
  std::wstring oldInstallDir;   // the earlier installation's folder, or empty
  std::wstring oldUninstaller;  // run first when not empty
  std::wstring installDir;
  // The highest folder of installDir's tree that was created for this job;
  // empty when it was all there. A download that fails for good removes what
  // of it is empty, so that no folder of ours stays.
  std::wstring createdFolder;
  bool desktopShortcut = true;
  bool quickLaunchShortcut = true;
  bool consoleUserIsAdmin = true;
  bool processIsAdmin = true;
  std::wstring language;           // the package's "-inslang="; empty gives none
  std::wstring packageArguments;   // extra arguments for the package ("-instcmd")
  int downloadType = 1;            // see CreateDownloader
  double downloadScale = 0.7;      // the download's share of the progress bar (the window's)
  bool installOverRunningProduct = false;  // "-insnew": wait for the product to end
  bool curlReady = true;           // libcurl's process-wide set-up succeeded
  // "host:port" or "direct" from the command line or the settings file;
  // empty: the user's Internet settings decide.
  std::wstring proxySetting;
  DownloaderFactory downloaderFactory;  // empty: the one the download type selects
};

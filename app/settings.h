#pragma once
// The process-wide installer settings: built-in defaults, then
// KorvaneInstallerConfig.ini beside the executable (section "Install"), then the
// command line. Plain fields, read directly by whoever needs them.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/windows_version.h"

struct InstallerSettings {
  std::wstring instCmd;      // extra package arguments
  std::wstring downloadUrl;  // never holds "${ROUTE}"
  int downloadType = 1;      // 1 libcurl, 2 system download, 3 two parts
  bool isCheckNet = false;   // note: a settings file without the key gives true
  double downloadScale = 0.7;
  bool curlReady = true;     // cleared when libcurl's global init fails
  int language = -1;         // none chosen
  bool insNew = false;       // install over a running product
  // The licence terms page the main window opens; only http:// and https://
  // addresses are ever opened (see IsOpenableWebAddress).
  std::wstring termsUrl;
  // The product's page the main window opens with the product after
  // installing, unless the package names another ("StartUrl="); the same
  // rule as for the terms page decides whether it is opened.
  std::wstring productUrl;
  // The proxy of the libcurl downloads, "host:port" or "direct"; empty: the
  // user's Internet settings decide (download/proxy_resolver.h).
  std::wstring proxy;
  // Further URLs of the same package ("MirrorUrl1" to "MirrorUrl4", in that
  // order, empty keys skipped, "${ROUTE}" expanded), tried one after the
  // other when the package URL fails. Each must carry the package URL's
  // digest segment; the chain refuses any other (install/package_sources.h).
  std::vector<std::wstring> mirrorUrls;

  InstallerSettings();  // built-in defaults only

  // Reads the settings file; a missing file leaves every field as it is. An
  // existing file sets all five file fields, "TermsUrl", "ProductUrl" and
  // "Proxy", with the missing-key values where a key is absent, and the
  // mirror URLs.
  void LoadFile(const std::wstring& iniPath);
  // Copies every option present in `options` over the fields.
  void ApplyOptions(const CommandLineOptions& options);
  void SetDownloadUrl(const std::wstring& url);
};

extern const wchar_t kDefaultDownloadUrl[];
extern const wchar_t kDefaultTermsUrl[];
extern const wchar_t kDefaultProductUrl[];
extern const wchar_t kSettingsFileName[];  // "KorvaneInstallerConfig.ini"
inline constexpr int kMirrorUrlKeys = 4;     // "MirrorUrl1" .. "MirrorUrl4"

// The one record, built from the defaults and the file beside the executable
// during static initialisation.
extern InstallerSettings g_settings;

// Parses the process command line, keeps it for ProcessOptions() and applies it
// to g_settings. Called once by start-up.
void ApplyCommandLine();
const CommandLineOptions& ProcessOptions();

// Every "${ROUTE}" replaced by the route word of this Windows version.
std::wstring ExpandRoute(const std::wstring& url);
std::wstring ExpandRoute(const std::wstring& url, const NtVersion& version);

// Folder of the running executable, without a trailing backslash.
std::wstring ExecutableFolder();

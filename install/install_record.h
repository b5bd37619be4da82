#pragma once
// The install record: the folder the package installed into, the product's
// executable, its uninstaller and the page to open afterwards. The package's
// reports fill it in here, for the window and the unattended install alike,
// so that what gets recorded cannot differ between the two; the caller
// stores it.
#include <cstdint>
#include <string>

struct InstallRecord {
  std::wstring installPath;      // folder being installed into
  std::wstring uninstallerPath;  // the new installation's uninstaller
  std::wstring productExePath;
  std::wstring pageUrl;          // opened with the product
};

// Applies one report to `record`. Path lines arrive with the carriage return
// of their "\r\n" line end, which is cut off; an empty folder is not taken,
// since it would be recorded as the install's and put the identity records
// into the Windows folder. False, with nothing changed, for a code that is
// none of these reports.
bool ApplyRecordReport(int32_t code, const std::wstring& text, InstallRecord* record);

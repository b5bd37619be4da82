#pragma once
// The package's reports that fill in the install record: the folder it
// installed into, the product's executable, its uninstaller and the page to
// open afterwards. The window and the unattended install both apply them
// here, so that what gets recorded cannot differ between the two.
#include <cstdint>
#include <string>

class InstallLocation;

// Applies one report to `location`. Path lines arrive with the carriage
// return of their "\r\n" line end, which is cut off; an empty folder is not
// taken, since it would be recorded as the install's and put the identity
// records into the Windows folder. False, with nothing changed, for a code
// that is none of these reports.
bool ApplyRecordReport(int32_t code, const std::wstring& text, InstallLocation* location);

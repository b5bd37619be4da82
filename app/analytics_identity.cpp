/*
 * Records which installer ran, the product name and a fresh device id in the install folder's
 * set.ini, then points set.ini at an analytics file in the product data folder and stamps that
 * file with the local time. WriteAnalyticsIdentity does all the writing; FormatUpdateTime only
 * shapes the stamp.
 */
#include "app/analytics_identity.h"

#include <cstdlib>

#include "app/install_location.h"
#include "app/main_window_checks.h"
#include "utils/disk.h"
#include "utils/log.h"
#include "utils/probes.h"

std::wstring FormatUpdateTime(const SYSTEMTIME& t) {
  wchar_t buffer[128] = {};
  // The month, day and time fields are zero-padded to two digits and the year is printed as it is,
  // so month 3 and hour 9 come out as "03" and "09".
  FormatBounded(buffer, 128, L"%d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buffer;
}

void WriteAnalyticsIdentity(const std::wstring& installPath) {
  // The records belong beside the product. Without its folder, set.ini would
  // go where the private-profile writer puts bare names: the Windows folder.
  if (!IsAbsoluteFolder(installPath)) return;
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  wchar_t drive[_MAX_DRIVE] = {}, dir[MAX_PATH] = {}, name[256] = {}, ext[256] = {};
  // Only the running executable's file name and extension are kept, and they are recorded under
  // APPStore as the installer's name.
  _wsplitpath_s(exe, drive, _MAX_DRIVE, dir, MAX_PATH, name, 256, ext, 256);

  const std::wstring settings = JoinPath(installPath, L"set.ini");
  const std::wstring installerName = std::wstring(name) + ext;
  WritePrivateProfileStringW(L"Install", L"APPStore", installerName.c_str(), settings.c_str());
  WritePrivateProfileStringW(L"Install", L"AppName", kProductName, settings.c_str());
  WritePrivateProfileStringW(L"Install", L"DeviceID", Utils::NewGuidText().c_str(), settings.c_str());

  const std::wstring dataDir = ProductDataDir();
  // Without the data folder, the analytics path is neither recorded nor stamped, but the set.ini
  // keys written above stay.
  if (!Utils::CreateFolderTree(dataDir)) return;
  const std::wstring analytics = dataDir + L"\\ZEDoveravEzidizizo.ini";
  WritePrivateProfileStringW(L"Install", L"ZEDoveravEzidizizoIni", analytics.c_str(), settings.c_str());

  SYSTEMTIME now;
  GetLocalTime(&now);
  WritePrivateProfileStringW(L"Init", L"UpdateTime", FormatUpdateTime(now).c_str(), analytics.c_str());
}

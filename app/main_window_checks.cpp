/*
 * Screens what the main window hands to the system: web addresses by a case-insensitive http or
 * https prefix, install folders by a drive-rooted or double-separator network shape, the drive
 * letter for a free-space query, and a 1 GiB threshold. PrepareInstallFolder runs the shape check
 * first, so a relative path never reaches folder creation.
 */
#include "app/main_window_checks.h"

#include <cwchar>

#include "utils/disk.h"

namespace {
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  const size_t n = std::wcslen(prefix);
  return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
}  // namespace

bool IsOpenableWebAddress(const std::wstring& url) {
  for (const wchar_t* scheme : {L"http://", L"https://"}) {
    if (StartsWithNoCase(url, scheme) && url.size() > std::wcslen(scheme)) return true;
  }
  return false;
}

bool IsAbsoluteFolder(const std::wstring& folder) {
  if (folder.size() >= 3 && IsDriveLetter(folder[0]) && folder[1] == L':' && IsSeparator(folder[2])) return true;
  // A third separator is refused: "\\srv\share" passes, "\\\srv" does not.
  return folder.size() > 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]) && !IsSeparator(folder[2]);
}

InstallFolderCheck PrepareInstallFolder(const std::wstring& folder, std::wstring* created) {
  // A relative folder would land wherever the installer's current folder is.
  if (!IsAbsoluteFolder(folder)) return InstallFolderCheck::NotFullPath;
  const bool made = created ? Utils::CreateFolderTree(folder, created) : Utils::CreateFolderTree(folder);
  if (!made) return InstallFolderCheck::CannotCreate;
  return InstallFolderCheck::Ready;
}

std::wstring DriveOfFolder(const std::wstring& folder) {
  if (folder.size() >= 2 && IsDriveLetter(folder[0]) && folder[1] == L':') return folder.substr(0, 2);
  return {};
}

bool HasRoomForInstall(uint64_t freeBytesAvailable) {
  // Exactly 1073741824 bytes gives 1.0 and passes; one byte fewer fails.
  return static_cast<double>(freeBytesAvailable) / (1024.0 * 1024.0 * 1024.0) >= 1.0;
}

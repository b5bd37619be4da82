#pragma once
// The checks the main window makes before it hands anything to the system:
// which web addresses it opens, which install folders it accepts, and how
// much room the install needs.
#include <cstdint>
#include <string>

// Only web addresses ("http://" or "https://", any case, followed by
// something) are opened as the licence terms or the product's page: the
// address can come from a settings file beside the installer or from the
// package, and the shell would just as well start a program or open a
// document named there.
bool IsOpenableWebAddress(const std::wstring& url);

// A folder the installer can create without depending on its current
// folder: a drive letter with a root ("C:\", "C:/") or a network path
// ("\\server\share"). A typed "parlomind", "\Apps" or "C:Apps" is not.
bool IsAbsoluteFolder(const std::wstring& folder);

// The install folder as the installer takes it: a full path (above), then
// made with its missing parents. Whatever is refused here is "无效路径" to
// the window and exit code 5 to the unattended install.
enum class InstallFolderCheck { Ready, NotFullPath, CannotCreate };
// `created` (may be null) receives the highest folder that had to be made, or
// empty when the whole tree was there.
InstallFolderCheck PrepareInstallFolder(const std::wstring& folder, std::wstring* created = nullptr);

// The drive of a folder for the free-space query: its letter and colon, or
// empty for a path without one.
std::wstring DriveOfFolder(const std::wstring& folder);

// The install needs at least 1 GiB free on the target drive.
bool HasRoomForInstall(uint64_t freeBytesAvailable);

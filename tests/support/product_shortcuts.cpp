/*
 * Builds the full paths of the two Parlomind shortcuts from the current user's shell folders, so
 * the tests look exactly where the package writes them.
 */
#include "tests/support/product_shortcuts.h"

#include <windows.h>
#include <shlobj.h>

namespace TestSupport {
namespace {

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

}  // namespace

std::wstring DesktopLink() { return ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Parlomind.lnk"; }

std::wstring QuickLaunchLink() {
  return ShellFolder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\Parlomind.lnk";
}

}  // namespace TestSupport

#include "utils/delay_load.h"

#include <windows.h>
#include <delayimp.h>

namespace Utils {

std::wstring SystemDllPath(const char* dll) {
  if (!dll || !*dll) return {};
  std::wstring name;
  for (const char* c = dll; *c; ++c) {
    // Import names are plain ASCII file names; anything with a folder in it
    // would lead out of the system folder.
    if (static_cast<unsigned char>(*c) >= 0x80 || *c == '\\' || *c == '/' || *c == ':') return {};
    name += static_cast<wchar_t>(*c);
  }
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(system, length) + L"\\" + name;
}

}  // namespace Utils

namespace {

// Called by the delay-load helper before it would load a DLL through the
// search path. The module returned is kept for the life of the process, as
// one the loader had mapped at start would be. Returning nothing lets the
// helper try its own LoadLibrary and, when that fails too, raise its
// exception, as a missing DLL at start would have stopped the process.
FARPROC WINAPI LoadFromSystemFolder(unsigned notify, PDelayLoadInfo info) {
  if (notify != dliNotePreLoadLibrary || !info) return nullptr;
  const std::wstring path = Utils::SystemDllPath(info->szDll);
  if (path.empty()) return nullptr;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return reinterpret_cast<FARPROC>(module);
}

}  // namespace

// Found by the helper in the C runtime's delay-load support (declared with C
// linkage in <delayimp.h>); kept in every program by the core's link options
// (utils/delay_load.cmake).
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;

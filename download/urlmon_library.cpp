#include "download/urlmon_library.h"

#include <string>

#include "utils/log.h"

namespace Download {
namespace {

FARPROC Entry(HMODULE module, const char* name) {
  FARPROC entry = GetProcAddress(module, name);
  if (!entry) WriteLog(L"urlmon.dll has no %hs:%lu\r\n", name, GetLastError());
  return entry;
}

UrlmonEntries Load() {
  UrlmonEntries entries;
  // By full path, so that no urlmon.dll beside the executable (a Downloads
  // folder) is ever taken.
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    const DWORD error = length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    WriteLog(L"GetSystemDirectory failed:%lu\r\n", error);
    entries.result = HRESULT_FROM_WIN32(error);
    return entries;
  }
  const std::wstring path = std::wstring(system, length) + L"\\urlmon.dll";
  HMODULE module = LoadLibraryW(path.c_str());  // kept for the process (see the header)
  if (!module) {
    const DWORD error = GetLastError();
    WriteLog(L"LoadLibrary(%s) failed:%lu\r\n", path.c_str(), error);
    entries.result = HRESULT_FROM_WIN32(error);
    return entries;
  }
  entries.createUrlMonikerEx = reinterpret_cast<UrlmonEntries::CreateUrlMonikerExFn>(
      reinterpret_cast<void*>(Entry(module, "CreateURLMonikerEx")));
  entries.createAsyncBindCtx = reinterpret_cast<UrlmonEntries::CreateAsyncBindCtxFn>(
      reinterpret_cast<void*>(Entry(module, "CreateAsyncBindCtx")));
  if (!entries.createUrlMonikerEx || !entries.createAsyncBindCtx) {
    entries = UrlmonEntries();
    entries.result = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    FreeLibrary(module);  // nothing of it was used
  }
  return entries;
}

}  // namespace

const UrlmonEntries& LoadUrlmon() {
  static const UrlmonEntries entries = Load();  // initialised once, thread-safe
  return entries;
}

}  // namespace Download

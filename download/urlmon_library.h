// The two urlmon entry points the system download binds with, taken from
// urlmon.dll when the first bind needs them. Linked at start-up, urlmon would
// map itself, wininet and mpr into every run and lengthen the time to the
// first painted window, though most runs download with libcurl.
#pragma once

#include <windows.h>
#include <urlmon.h>

namespace Download {

struct UrlmonEntries {
  using CreateUrlMonikerExFn = HRESULT(WINAPI*)(IMoniker*, LPCWSTR, IMoniker**, DWORD);
  using CreateAsyncBindCtxFn = HRESULT(WINAPI*)(DWORD, IBindStatusCallback*, IEnumFORMATETC*, IBindCtx**);

  HRESULT result = S_OK;  // of the load: S_OK, or the Win32 error as an HRESULT
  CreateUrlMonikerExFn createUrlMonikerEx = nullptr;
  CreateAsyncBindCtxFn createAsyncBindCtx = nullptr;
};

// Loads urlmon.dll from the system folder on the first call, from any
// thread; every later call answers the same entries. The module then stays
// for the life of the process, as a module the loader had mapped would:
// urlmon and wininet keep threads and callbacks running in it after the last
// bind has ended, and unmapping it under them crashes the process.
const UrlmonEntries& LoadUrlmon();

}  // namespace Download

// The resource settings of CUIManager: process-wide, UI thread only.
#include "skinui/skin_archive.h"
#include "skinui/ui_manager.h"
#include "skinui/ui_manager_state.h"

namespace SkinUI {
namespace {

// Only a cached archive is closed; the pointer itself is left to the caller, which replaces it
// next.
void CloseCachedArchive() {
  ManagerProcessState& s = ProcessState();
  if (s.archiveCached && s.archive) SkinArchiveClose(s.archive);
}

}  // namespace

void CUIManager::SetInstance(HINSTANCE instance) { ProcessState().instance = instance; }
HINSTANCE CUIManager::GetInstance() { return ProcessState().instance; }
HINSTANCE CUIManager::GetResourceModule() { return ProcessState().instance; }

// The module's folder with its trailing backslash, e.g. dir\setup.exe gives dir\. It is empty
// without an instance, when the call fails, or when the path has no backslash.
std::wstring CUIManager::GetInstancePath() {
  if (!ProcessState().instance) return std::wstring();
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(ProcessState().instance, path, MAX_PATH);
  if (length == 0) return std::wstring();
  std::wstring folder(path, length);
  const size_t slash = folder.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

void CUIManager::SetResourcePath(const wchar_t* path) {
  std::wstring& stored = ProcessState().resourcePath;
  stored = path ? path : L"";
  // A separator is added so that SetResourceArchive can append a file name directly; an empty path
  // stays empty.
  if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') stored += L'\\';
}
const std::wstring& CUIManager::GetResourcePath() { return ProcessState().resourcePath; }

void CUIManager::SetResourceArchiveFromMemory(const void* bytes, size_t size) {
  ManagerProcessState& s = ProcessState();
  // While the memory archive is current, later calls are ignored, even with other bytes.
  if (s.archiveName == kMemoryArchiveName) return;
  CloseCachedArchive();
  s.archiveName = kMemoryArchiveName;
  s.archiveCached = true;
  s.archive = SkinArchiveOpenMemory(bytes, size);
}

void CUIManager::SetResourceArchive(const wchar_t* name, bool cached) {
  ManagerProcessState& s = ProcessState();
  const std::wstring wanted = name ? name : L"";
  // The same name and caching mode keep the open archive as it is.
  if (wanted == s.archiveName && cached == s.archiveCached) return;
  CloseCachedArchive();
  s.archive.reset();
  s.archiveName = wanted;
  s.archiveCached = cached;
  // An uncached archive only records its name. A cached one is opened from the resource path in
  // force at this call, so SetResourcePath must come first.
  if (cached && !wanted.empty()) s.archive = SkinArchiveOpenFile(s.resourcePath + wanted);
}

const std::wstring& CUIManager::GetResourceArchiveName() { return ProcessState().archiveName; }
bool CUIManager::IsResourceArchiveCached() { return ProcessState().archiveCached; }
SkinArchive* CUIManager::GetResourceArchive() { return ProcessState().archive.get(); }

void CUIManager::SetResourceArchive7z(bool is7z) { ProcessState().archive7z = is7z; }
bool CUIManager::IsResourceArchive7z() { return ProcessState().archive7z; }

}  // namespace SkinUI

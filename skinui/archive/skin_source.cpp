#include "skinui/archive/skin_source.h"

#include <memory>

#include "skinui/archive/skin_archive.h"

namespace SkinUI {
namespace {

struct SourceState {
  HINSTANCE instance = nullptr;
  std::wstring resourcePath;
  std::wstring archiveName;  // empty: plain files
  bool archiveCached = true;
  std::unique_ptr<SkinArchive> archive;
  bool archive7z = false;
};

SourceState& State() {
  static SourceState state;
  return state;
}

void CloseCachedArchive() {
  SourceState& s = State();
  if (s.archiveCached && s.archive) SkinArchiveClose(s.archive);
}

}  // namespace

void SkinSource::SetInstance(HINSTANCE instance) { State().instance = instance; }
HINSTANCE SkinSource::GetInstance() { return State().instance; }
HINSTANCE SkinSource::GetResourceModule() { return State().instance; }

std::wstring SkinSource::GetInstancePath() {
  if (!State().instance) return std::wstring();
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(State().instance, path, MAX_PATH);
  if (length == 0) return std::wstring();
  std::wstring folder(path, length);
  const size_t slash = folder.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

void SkinSource::SetResourcePath(const wchar_t* path) {
  std::wstring& stored = State().resourcePath;
  stored = path ? path : L"";
  if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') stored += L'\\';
}
const std::wstring& SkinSource::GetResourcePath() { return State().resourcePath; }

void SkinSource::SetResourceArchiveFromMemory(const void* bytes, size_t size) {
  SourceState& s = State();
  if (s.archiveName == kMemoryArchiveName) return;
  CloseCachedArchive();
  s.archiveName = kMemoryArchiveName;
  s.archiveCached = true;
  s.archive = SkinArchiveOpenMemory(bytes, size);
}

void SkinSource::SetResourceArchive(const wchar_t* name, bool cached) {
  SourceState& s = State();
  const std::wstring wanted = name ? name : L"";
  if (wanted == s.archiveName && cached == s.archiveCached) return;
  CloseCachedArchive();
  s.archive.reset();
  s.archiveName = wanted;
  s.archiveCached = cached;
  if (cached && !wanted.empty()) s.archive = SkinArchiveOpenFile(s.resourcePath + wanted);
}

const std::wstring& SkinSource::GetResourceArchiveName() { return State().archiveName; }
bool SkinSource::IsResourceArchiveCached() { return State().archiveCached; }
SkinArchive* SkinSource::GetResourceArchive() { return State().archive.get(); }

void SkinSource::SetResourceArchive7z(bool is7z) { State().archive7z = is7z; }
bool SkinSource::IsResourceArchive7z() { return State().archive7z; }

}  // namespace SkinUI

/*
 * Keeps the process-wide skin source in one static SourceState: the module instance, the resource
 * path, the archive name and mode, the decoded main archive and packed part archives. Setting an
 * archive closes the previous cached archive and its parts, then decodes the new one at once when
 * it is cached. Parts are accepted only while the memory archive is set. A lookup by name goes to
 * the first part whose folder starts the name, decoding it on first request and releasing its
 * packed bytes; otherwise it goes to the main archive. Every decode increments a counter that
 * GetArchiveDecodes returns.
 */
#include "skinui/archive/skin_source.h"

#include <memory>
#include <new>
#include <vector>

#include "skinui/archive/skin_archive.h"

namespace SkinUI {
namespace {

// A folder of the archive from memory packed apart; see AddResourceArchivePart.
struct ArchivePart {
  std::wstring folder;
  std::vector<unsigned char> packed;  // released once decoded
  std::unique_ptr<SkinArchive> archive;
  // Set before the first decode, so a part that fails to decode is never decoded again and simply
  // yields null.
  bool tried = false;
};

struct SourceState {
  HINSTANCE instance = nullptr;
  std::wstring resourcePath;
  std::wstring archiveName;  // empty: plain files
  // A cached archive with no name: with an empty archive name, reads go to plain files whatever
  // this flag says.
  bool archiveCached = true;
  std::unique_ptr<SkinArchive> archive;
  // Only stored and returned here; nothing in this file reads it.
  bool archive7z = false;
  std::vector<ArchivePart> parts;
  unsigned decodes = 0;
};

SourceState& State() {
  static SourceState state;
  return state;
}

std::unique_ptr<SkinArchive> Decode(const void* bytes, size_t size) {
  ++State().decodes;
  return SkinArchiveOpenMemory(bytes, size);
}

std::unique_ptr<SkinArchive> DecodeFile(const std::wstring& path) {
  ++State().decodes;
  return SkinArchiveOpenFile(path);
}

std::wstring WithSlashes(std::wstring name) {
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'/';
  }
  return name;
}

// `name` lies below `folder` (which ends in a separator), compared as the
// archive compares names: '\\' as '/', case ignored in the user's locale.
bool IsBelow(const std::wstring& name, const wchar_t* folder) {
  const std::wstring prefix = WithSlashes(folder);
  // The name must be strictly longer than the folder, so the folder itself does not count. For
  // folder "@2x/" and name "@2x/res/a.png", the head "@2x/" compares equal.
  if (prefix.empty() || name.size() <= prefix.size()) return false;
  const std::wstring head = WithSlashes(name.substr(0, prefix.size()));
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, head.c_str(), static_cast<int>(head.size()),
                        prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

bool HoldsFolder(const SkinArchive* archive, const wchar_t* folder) {
  if (!archive) return false;
  for (const SkinArchiveEntry& entry : archive->entries) {
    if (IsBelow(entry.name, folder)) return true;
  }
  return false;
}

// Also drops the parts, which belong to the archive from memory.
void CloseCachedArchive() {
  SourceState& s = State();
  // An uncached archive is never decoded into s.archive, so only the cached one is freed here.
  if (s.archiveCached && s.archive) SkinArchiveClose(s.archive);
  s.parts.clear();
}

// The first part in insertion order wins. With folders "res/", "@1.5x/" and "@2x/", the name
// "@2x/res/x" does not start with "res/", so it lands in "@2x/".
ArchivePart* PartHolding(const std::wstring& name) {
  for (ArchivePart& part : State().parts) {
    if (IsBelow(name, part.folder.c_str())) return &part;
  }
  return nullptr;
}

SkinArchive* DecodedPart(ArchivePart& part) {
  if (!part.tried) {
    part.tried = true;
    part.archive = Decode(part.packed.data(), part.packed.size());
    // Swapping with an empty vector releases the capacity, which clear would keep.
    std::vector<unsigned char>().swap(part.packed);
  }
  return part.archive.get();
}

}  // namespace

void SkinSource::SetInstance(HINSTANCE instance) { State().instance = instance; }
HINSTANCE SkinSource::GetInstance() { return State().instance; }
HINSTANCE SkinSource::GetResourceModule() { return State().instance; }

std::wstring SkinSource::GetInstancePath() {
  if (!State().instance) return std::wstring();
  // The buffer has one unit more than the count passed, so a full-length result still has a
  // terminator. The returned folder keeps its trailing backslash.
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
  // The trailing separator lets callers append a relative name directly, as Read and
  // SetResourceArchive do.
  if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') stored += L'\\';
}
const std::wstring& SkinSource::GetResourcePath() { return State().resourcePath; }

void SkinSource::SetResourceArchiveFromMemory(const void* bytes, size_t size) {
  SourceState& s = State();
  // The memory archive is installed only once per process; later calls return without copying or
  // decoding.
  if (s.archiveName == kMemoryArchiveName) return;
  CloseCachedArchive();
  s.archiveName = kMemoryArchiveName;
  s.archiveCached = true;
  s.archive = Decode(bytes, size);
}

void SkinSource::SetResourceArchive(const wchar_t* name, bool cached) {
  SourceState& s = State();
  const std::wstring wanted = name ? name : L"";
  // The same name in the same mode closes and decodes nothing.
  if (wanted == s.archiveName && cached == s.archiveCached) return;
  CloseCachedArchive();
  // After this the main archive is null whatever mode it was in before.
  s.archive.reset();
  s.archiveName = wanted;
  s.archiveCached = cached;
  // Decoded against the resource path in force now; changing the path later does not decode again.
  if (cached && !wanted.empty()) s.archive = DecodeFile(s.resourcePath + wanted);
}

void SkinSource::AddResourceArchivePart(const wchar_t* folder, const void* bytes, size_t size) {
  SourceState& s = State();
  if (!folder || !*folder || !bytes || s.archiveName != kMemoryArchiveName) return;
  for (const ArchivePart& part : s.parts) {
    // Folders are compared case-insensitively; the first part added for a folder stays and later
    // ones are ignored.
    if (_wcsicmp(part.folder.c_str(), folder) == 0) return;
  }
  try {
    ArchivePart part;
    part.folder = folder;
    part.packed.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
    s.parts.push_back(std::move(part));
  } catch (const std::bad_alloc&) {
    // Without its part the folder's files are not found, as in a skin without them.
  }
}

SkinArchive* SkinSource::GetResourceArchiveFor(const wchar_t* name) {
  ArchivePart* part = name ? PartHolding(name) : nullptr;
  // A null name, or a name below no part, uses the main archive.
  return part ? DecodedPart(*part) : State().archive.get();
}

// Decodes every part not yet tried, so calling this costs one decode per pending part.
std::vector<SkinArchive*> SkinSource::GetAllResourceArchives() {
  std::vector<SkinArchive*> archives;
  if (State().archive) archives.push_back(State().archive.get());
  for (ArchivePart& part : State().parts) {
    if (SkinArchive* archive = DecodedPart(part)) archives.push_back(archive);
  }
  return archives;
}

const std::wstring& SkinSource::GetResourceArchiveName() { return State().archiveName; }
bool SkinSource::IsResourceArchiveCached() { return State().archiveCached; }
SkinArchive* SkinSource::GetResourceArchive() { return State().archive.get(); }

void SkinSource::SetResourceArchive7z(bool is7z) { State().archive7z = is7z; }
bool SkinSource::IsResourceArchive7z() { return State().archive7z; }

unsigned SkinSource::GetArchiveDecodes() { return State().decodes; }

// Never decodes anything: a part counts only once it was decoded, and uncached mode always gives
// false.
bool SkinSource::IsFolderDecoded(const wchar_t* folder) {
  if (!folder) return false;
  const SourceState& s = State();
  if (!s.archiveCached) return false;
  for (const ArchivePart& part : s.parts) {
    if (HoldsFolder(part.archive.get(), folder)) return true;
  }
  return HoldsFolder(s.archive.get(), folder);
}

}  // namespace SkinUI

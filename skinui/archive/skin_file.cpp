/*
 * Reads one skin file into a byte vector from whichever source SkinSource currently names. That
 * source is the plain file below the resource path, an entry of the cached archive or of the part
 * archive holding its folder, or an entry of an archive file decoded for this single read and then
 * freed. ReadSkinFile is the entry point: it clears the output, dispatches through Read, maps
 * running out of memory to a failure status and empties the vector on any failure.
 * LockModuleResource is a separate way in, for bytes kept in a module's resources.
 */
#include "skinui/archive/skin_file.h"

#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "skinui/archive/skin_archive.h"
#include "skinui/archive/skin_source.h"
#include "utils/handle.h"

namespace SkinUI {

SkinFileStatus ReadPlainFile(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes) {
  Utils::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  // The handle is closed by UniqueFile on every return path.
  if (!file) return SkinFileStatus::OpenFailed;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size)) return SkinFileStatus::ReadFailed;
  // An empty file is reported before the size limit is checked, in the same order ReadArchiveEntry
  // uses.
  if (size.QuadPart == 0) return SkinFileStatus::Empty;
  // Also what this process could not hold: a size cut to 32 bits would read
  // part of the file and pass it off as the whole.
  if (static_cast<uint64_t>(size.QuadPart) > maxBytes || static_cast<uint64_t>(size.QuadPart) > SIZE_MAX) {
    return SkinFileStatus::TooLarge;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // A single ReadFile covers the whole size, and a short read counts as failure.
  if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
    return SkinFileStatus::ReadFailed;
  }
  return SkinFileStatus::Ok;
}

namespace {

SkinFileStatus ReadArchiveEntry(const SkinArchive* archive, const wchar_t* name, uint64_t maxBytes,
                                std::vector<unsigned char>& bytes) {
  // A null archive means an archive name is set but nothing was decoded: a cached decode failed or
  // the archive file could not be opened.
  if (!archive) return SkinFileStatus::NoArchive;
  uint32_t index = 0;
  uint64_t size = 0;
  if (!SkinArchiveFind(archive, name, &index, &size)) return SkinFileStatus::NotFound;
  if (size == 0) return SkinFileStatus::Empty;
  if (size > maxBytes || size > SIZE_MAX) return SkinFileStatus::TooLarge;
  bytes.resize(static_cast<size_t>(size));
  if (!SkinArchiveExtract(archive, index, bytes.data(), bytes.size())) return SkinFileStatus::ExtractFailed;
  return SkinFileStatus::Ok;
}

// A null name reads as the empty relative name.
SkinFileStatus Read(const wchar_t* name, uint64_t maxBytes, std::vector<unsigned char>& bytes) {
  const std::wstring relative = name ? name : L"";
  const std::wstring& archiveName = SkinSource::GetResourceArchiveName();
  if (archiveName.empty()) return ReadPlainFile(SkinSource::GetResourcePath() + relative, maxBytes, bytes);
  if (SkinSource::IsResourceArchiveCached()) {
    // The archive used is the part whose folder starts the name, decoded on first use; otherwise
    // it is the main cached archive.
    return ReadArchiveEntry(SkinSource::GetResourceArchiveFor(relative.c_str()), relative.c_str(), maxBytes, bytes);
  }
  // Uncached mode opens and fully decodes the whole archive file for each read, and frees it when
  // Read returns.
  std::unique_ptr<SkinArchive> archive = SkinArchiveOpenFile(SkinSource::GetResourcePath() + archiveName);
  return ReadArchiveEntry(archive.get(), relative.c_str(), maxBytes, bytes);
}

}  // namespace

SkinFileStatus ReadSkinFile(const wchar_t* name, uint64_t maxBytes, std::vector<unsigned char>& bytes) {
  bytes.clear();
  SkinFileStatus status = SkinFileStatus::ReadFailed;
  try {
    status = Read(name, maxBytes, bytes);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported as the failure status of the source in use: ReadFailed for
    // plain files, ExtractFailed for the archive.
    status = SkinSource::GetResourceArchiveName().empty() ? SkinFileStatus::ReadFailed : SkinFileStatus::ExtractFailed;
  }
  if (status != SkinFileStatus::Ok) {
    bytes.clear();
    // shrink_to_fit also returns the memory of a partial read.
    bytes.shrink_to_fit();
  }
  return status;
}

const void* LockModuleResource(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD* size) {
  *size = 0;
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return nullptr;
  const DWORD count = SizeofResource(module, resource);
  // An empty resource is never worth reading, so it is not even loaded.
  HGLOBAL loaded = count ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data) *size = count;
  return data;
}

}  // namespace SkinUI

#pragma once
// Where skin files come from, for the whole process: the program's instance
// (its folder and its resources), the resource path, and the skin archive
// below it or in memory. Start-up tells it the instance and that archives are
// 7z; the first skinned window then sets the resource path and installs the
// skin archive. UI thread only, no locks.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace SkinUI {

struct SkinArchive;

class SkinSource {
 public:
  // The archive name used for an archive handed over in memory.
  static constexpr const wchar_t* kMemoryArchiveName = L"membuffer";

  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The executable's folder with its final backslash; empty without an instance.
  static std::wstring GetInstancePath();
  // Always the instance: no separate resource module is ever set.
  static HINSTANCE GetResourceModule();
  // A non-empty path without a final '\' or '/' gets a backslash appended.
  static void SetResourcePath(const wchar_t* path);
  static const std::wstring& GetResourcePath();
  // Decodes the archive from memory once per process: while the archive name
  // is "membuffer" further calls change nothing, however many windows ask.
  static void SetResourceArchiveFromMemory(const void* bytes, size_t size);
  // A folder of the skin packed apart from the archive from memory: an archive
  // of its own whose names start with `folder` ("@2x/") as well. Its bytes are
  // copied now and decoded once, the first time a file below the folder is
  // read, so a window that never reads one never pays for it. Bytes for a
  // folder that has them already change nothing; any other archive set later
  // drops the parts.
  static void AddResourceArchivePart(const wchar_t* folder, const void* bytes, size_t size);
  // The archive `name` is looked up in: the part whose folder holds it
  // (decoded now if that has not been tried yet; none when its bytes do not
  // decode), else the archive of GetResourceArchive.
  static SkinArchive* GetResourceArchiveFor(const wchar_t* name);
  // The archive of GetResourceArchive and those of every part, each decoded
  // now if that has not been tried yet; those that do not decode are left out.
  static std::vector<SkinArchive*> GetAllResourceArchives();
  // An archive file below the resource path. Cached: opened now and kept.
  // Not cached: opened and closed around every read. An empty name selects
  // plain files below the resource path.
  static void SetResourceArchive(const wchar_t* name, bool cached);
  static const std::wstring& GetResourceArchiveName();
  static bool IsResourceArchiveCached();
  // The open archive, or none (not cached, or the bytes could not be decoded).
  static SkinArchive* GetResourceArchive();
  // Archives are 7z; the flag is kept for the start-up sequence, which sets
  // it. 7z is the only archive format this toolkit reads.
  static void SetResourceArchive7z(bool is7z);
  static bool IsResourceArchive7z();

  // What start-up costs, for tests and measurements: how many archives
  // SkinSource has decoded to keep (the archive and its parts) in this
  // process, and whether one of those it holds now has a file below `folder`
  // ("@2x/"; '\\' counts as '/', case is ignored).
  static unsigned GetArchiveDecodes();
  static bool IsFolderDecoded(const wchar_t* folder);

  SkinSource() = delete;
};

}  // namespace SkinUI

#pragma once
// Reading one skin file by its relative name, the way every reader of the skin
// does it (markup, images, language texts): from the plain file below the
// resource path when no archive is set, otherwise from the skin archive: the
// cached one, or the archive file opened for this one read.
//
// Each reader applies its own size limit and turns the status into its own
// messages.
//
// Also here: the two other ways the toolkit takes bytes in, a plain file by
// its full path and a resource of a module.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SkinUI {

enum class SkinFileStatus {
  Ok,
  OpenFailed,     // plain file: cannot be opened
  Empty,          // the file or entry has 0 bytes
  TooLarge,       // above the reader's limit
  ReadFailed,     // plain file: fewer bytes read than its size
  NoArchive,      // an archive is set but none could be opened
  NotFound,       // the archive has no entry of that name
  ExtractFailed,  // the entry's bytes could not be copied out
};

// `bytes` receives the whole file on Ok and is emptied otherwise.
SkinFileStatus ReadSkinFile(const wchar_t* name, uint64_t maxBytes, std::vector<unsigned char>& bytes);

// The file at `path` as it is, with the same limit and statuses as a skin file
// below the resource path. On any other status than Ok, `bytes` may hold part
// of the file. Throws std::bad_alloc when the bytes cannot be held.
SkinFileStatus ReadPlainFile(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes);

// The bytes of a resource where the module keeps them, with their count in
// `size`. They stay valid while the module is loaded and have nothing to
// release. Null when the resource is missing, empty or cannot be loaded.
const void* LockModuleResource(HMODULE module, const wchar_t* name, const wchar_t* type, DWORD* size);

}  // namespace SkinUI

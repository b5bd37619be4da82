#include "skinui/archive/archive_resource.h"

#include <cstring>
#include <vector>

#include "skinui/archive/skin_file.h"
#include "skinui/archive/skin_source.h"

namespace SkinUI {
namespace {

// The archive bytes, kept for the rest of the process like the resource they
// were copied from.
std::vector<unsigned char>& ArchiveBytes() {
  static std::vector<unsigned char> bytes;
  return bytes;
}

}  // namespace

bool InstallSkinArchiveResource(HMODULE module, WORD resourceId) {
  DWORD size = 0;
  const void* data = LockModuleResource(module, MAKEINTRESOURCEW(resourceId), L"ZIPRES", &size);
  if (!data) return false;
  // A second window would only make another copy that nobody reads: the
  // archive from memory is decoded once per process.
  if (SkinSource::GetResourceArchiveName() != SkinSource::kMemoryArchiveName) {
    std::vector<unsigned char>& bytes = ArchiveBytes();
    bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    SkinSource::SetResourceArchiveFromMemory(bytes.data(), bytes.size());
  }
  return true;
}

}  // namespace SkinUI

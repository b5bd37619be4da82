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

const SkinArchivePartResource kSkinArchivePartResources[3] = {
    {L"ZIPRES_1X", L"res/"},
    {L"ZIPRES_1_5X", L"@1.5x/"},
    {L"ZIPRES_2X", L"@2x/"},
};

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
    // The image sets are handed over packed; each is decoded when a window
    // first reads one of its images. A missing scaled set is a skin without
    // that set: its images come from the 1x set.
    for (const SkinArchivePartResource& part : kSkinArchivePartResources) {
      DWORD partSize = 0;
      const void* partData = LockModuleResource(module, MAKEINTRESOURCEW(resourceId), part.type, &partSize);
      if (partData) SkinSource::AddResourceArchivePart(part.folder, partData, partSize);
    }
  }
  return true;
}

}  // namespace SkinUI

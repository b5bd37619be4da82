#pragma once
// Installs the skin archive that is stored among a module's resources (type
// "ZIPRES", under the window's numbered id). Called by the window base when a
// window that takes its skin from there is created.
#include <windows.h>

namespace SkinUI {

// The skin's image sets are stored apart from the archive of its XML files and
// texts, under the same id with a type of their own, each an archive whose
// names start with the set's folder ("res/...", "@2x/res/..."), so a window
// decodes only the set it draws with. The resource script and the build
// (cmake/SkinArchive.cmake) name the same types.
struct SkinArchivePartResource {
  const wchar_t* type;
  const wchar_t* folder;
};
extern const SkinArchivePartResource kSkinArchivePartResources[3];

// False when the resource is missing, cannot be loaded or is empty: the
// window then has no skin. Otherwise the archive is handed to SkinSource,
// which decodes it once per process; a later window finds it in place and
// nothing is copied or decoded again. The parts found under the same id
// (kSkinArchivePartResources) are handed over with it, to be decoded on first
// use. True also when the bytes turn out not to be a readable archive: every
// lookup then fails.
bool InstallSkinArchiveResource(HMODULE module, WORD resourceId);

}  // namespace SkinUI

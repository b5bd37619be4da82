// System DLLs that the first painted window does not need are linked for
// delay loading (cmake/DelayLoad.cmake): each is mapped when the program
// first calls into it. The loader hook in delay_load.cpp takes them from the
// system folder by full path, never from the executable's folder (a Downloads
// folder) or the current folder.
#pragma once

#include <string>

namespace Utils {

// The full path of `dll` (a file name such as "wintrust.dll") in the system
// folder, or empty when the name is no plain file name or the folder cannot
// be found.
std::wstring SystemDllPath(const char* dll);

}  // namespace Utils

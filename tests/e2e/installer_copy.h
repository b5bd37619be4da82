#pragma once
// The installer as the end-to-end runs start it: a copy in a folder of its
// own, one per test program. The build's bin folder holds the stand-in
// packages the package server serves, under the names their URLs end in, and
// the installer takes such a file beside it for the package itself instead of
// downloading it; a copy elsewhere downloads as these runs expect.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"
#include "utils/disk.h"

namespace TestSupport {

inline std::wstring InstallerCopy() {
  static const std::wstring path = [] {
    wchar_t self[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program(self, n < MAX_PATH ? n : 0);
    program = program.substr(program.find_last_of(L"\\/") + 1);
    const std::wstring bin = BinDir();
    const std::wstring folder = bin.substr(0, bin.find_last_of(L"\\/")) + L"\\e2e-installer\\" + program;
    const std::wstring copy = folder + L"\\ParlomindSetup.exe";
    if (!Utils::CreateFolderTree(folder) || !CopyFileW((bin + L"\\ParlomindSetup.exe").c_str(), copy.c_str(), FALSE))
      ADD_FAILURE() << "the installer cannot be copied: " << GetLastError();
    return copy;
  }();
  return path;
}

}  // namespace TestSupport

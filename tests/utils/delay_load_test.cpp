// The delay-loaded system DLLs: mapped on the first call into them, from the
// system folder by full path. The paths that use them run in their own tests
// (tests/product/check_image.py names them); here one of them stands for all.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>

#include "utils/delay_load.h"
#include "utils/probes.h"

namespace {

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

std::wstring SystemFolder() {
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system, length);
}

TEST(DelayLoad, SystemDllPathStaysInTheSystemFolder) {
  const struct {
    const char* name;
    bool inSystemFolder;
  } cases[] = {
      {"wintrust.dll", true},     {"gdiplus.dll", true},  {nullptr, false},
      {"", false},                {"..\\evil.dll", false}, {"sub/evil.dll", false},
      {"C:evil.dll", false},      {"\xE4.dll", false},
  };
  for (const auto& c : cases) {
    const std::wstring path = Utils::SystemDllPath(c.name);
    if (c.inSystemFolder) {
      EXPECT_EQ(Lower(SystemFolder() + L"\\" + std::wstring(c.name, c.name + strlen(c.name))), Lower(path));
    } else {
      EXPECT_EQ(L"", path) << (c.name ? c.name : "(null)");
    }
  }
}

// The console user probe is the first thing in this program that calls into
// wtsapi32: the DLL is not mapped before it, and afterwards it is, from the
// system folder.
TEST(DelayLoad, ALateDllIsMappedOnFirstUseFromTheSystemFolder) {
  ASSERT_EQ(nullptr, GetModuleHandleW(L"wtsapi32.dll")) << "mapped at start";
  std::wstring user;
  EXPECT_TRUE(Utils::GetConsoleUserName(user));
  const HMODULE module = GetModuleHandleW(L"wtsapi32.dll");
  ASSERT_NE(nullptr, module);
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  EXPECT_EQ(Lower(SystemFolder() + L"\\wtsapi32.dll"), Lower(path));
}

}  // namespace

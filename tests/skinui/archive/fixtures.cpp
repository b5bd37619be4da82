/*
 * Helpers shared by the archive tests. They let gtest print SkinFileStatus values by name, build
 * paths to the build-time fixtures and read them whole. They also reset the UI manager so that
 * skin files come from plain files below a folder.
 */
#include "tests/skinui/archive/fixtures.h"

#include <gtest/gtest.h>

#include "skinui/core/ui_manager.h"
#include "tests/support/process.h"

namespace SkinUI {
void PrintTo(SkinFileStatus status, std::ostream* out) {
  // The status's integer value indexes this array directly, so the names must follow the enum's
  // declaration order and cover every value.
  static const char* const kNames[] = {"Ok",       "OpenFailed", "Empty",    "TooLarge",
                                       "ReadFailed", "NoArchive", "NotFound", "ExtractFailed"};
  *out << kNames[static_cast<int>(status)];
}
}  // namespace SkinUI

namespace SkinTest {

std::wstring FixturePath(const std::wstring& name) { return TestSupport::BinDir() + L"\\skinui-fixtures\\" + name; }

std::string ReadFixture(const std::wstring& name) {
  std::string bytes;
  // The bytes come back empty when the read fails, and the expectation marks the test failed
  // without stopping it.
  EXPECT_TRUE(TestSupport::ReadFileBytes(FixturePath(name), &bytes)) << "missing fixture";
  return bytes;
}

void UsePlainFiles(const std::wstring& resourcePath) {
  // The archive is cleared before the path is set, so later lookups resolve to files below
  // resourcePath.
  SkinUI::CUIManager::SetResourceArchive(L"", true);
  SkinUI::CUIManager::SetResourcePath(resourcePath.c_str());
}

}  // namespace SkinTest

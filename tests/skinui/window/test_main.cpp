// The window test programs run with their windows left to Wine (see
// RestartWithWindowsLeftToWine).
#include <gtest/gtest.h>

#include "tests/skinui/window/window_fixture.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  if (WindowsTest::RestartWithWindowsLeftToWine(&exitCode)) return exitCode;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

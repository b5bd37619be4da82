#pragma once
// Where the product package puts its shortcuts when asked (-dsc=true,
// -ssc=true): the tests that install it check and clear them here.
#include <string>

namespace TestSupport {

std::wstring DesktopLink();
std::wstring QuickLaunchLink();

}  // namespace TestSupport

#pragma once
// The URLs one package is fetched from, in the order they are tried: the
// package URL, then its mirrors. A mirror serves the same package, so it must
// carry the same digest segment as the package URL (download/digest.h); a
// mirror with another one is refused here, with a log line naming it, and
// never asked. Without a digest in the package URL, only mirrors without one
// are taken (each downloader then checks against its own final URL).
#include <string>
#include <vector>

std::vector<std::wstring> PackageUrls(const std::wstring& packageUrl, const std::vector<std::wstring>& mirrors);

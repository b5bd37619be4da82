/*
 * Builds the list of URLs to try. The package URL always comes first, followed by each mirror
 * whose lowercased digest segment equals the package URL's.
 */
#include "install/package_sources.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "download/digest.h"
#include "utils/log.h"
#include "utils/text.h"

namespace {
// The digest segment as compared: lowercase, empty when the URL carries none.
std::string DigestSegment(const std::wstring& url) {
  std::string digest = Download::GetUrlMd5(Utils::ToNarrow(url, CP_UTF8));
  // A segment that is no recognized digest counts as none, so it compares equal only to another
  // URL without a digest.
  if (Download::KindOfDigest(digest) == Download::DigestKind::None) return {};
  // The comparison ignores case: an upper-case digest in a mirror matches the same lower-case
  // digest in the package URL.
  std::transform(digest.begin(), digest.end(), digest.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return digest;
}
}  // namespace

std::vector<std::wstring> PackageUrls(const std::wstring& packageUrl, const std::vector<std::wstring>& mirrors) {
  // The package URL is taken as it is, with no empty or digest check.
  std::vector<std::wstring> urls{packageUrl};
  const std::string digest = DigestSegment(packageUrl);
  for (const std::wstring& mirror : mirrors) {
    // Empty mirrors are skipped without a log line.
    if (mirror.empty()) continue;
    if (DigestSegment(mirror) != digest) {
      WriteLog(L"mirror refused, its digest segment is not the package URL's: %s\r\n", mirror.c_str());
      continue;
    }
    urls.push_back(mirror);
  }
  return urls;
}

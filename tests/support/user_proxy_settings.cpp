/*
 * Writes and removes the per-user DefaultConnectionSettings value that WinHTTP reads, and reads
 * proxy ports from the fixture's ports file. The blob is built byte by byte in the header's order,
 * then stored under the Connections key, which is created if missing.
 */
#include "tests/support/user_proxy_settings.h"

#include <windows.h>

#include <sstream>
#include <vector>

#include "tests/support/process.h"

#include "utils/handle.h"

namespace TestSupport {
namespace {

const wchar_t kConnections[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";

}  // namespace

// As Windows stores them: magic, counter, flags, then the proxy list, the
// bypass list and the script URL, each after its length; all little-endian.
bool WriteUserProxySettings(const UserProxySettings& settings) {
  std::vector<BYTE> blob;
  // Each DWORD goes out lowest byte first, so 0x46 becomes 46 00 00 00.
  auto dword = [&](unsigned v) {
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  // A length counts the bytes of the narrow string, with no terminator: "a:80" becomes 04 00 00 00
  // followed by its four bytes.
  auto text = [&](const std::string& s) {
    dword(static_cast<unsigned>(s.size()));
    blob.insert(blob.end(), s.begin(), s.end());
  };
  dword(0x46);
  dword(1);
  dword(settings.flags);
  text(settings.proxy);
  text(settings.bypass);
  text(settings.script);
  Utils::UniqueRegKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kConnections, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(key.Get(), L"DefaultConnectionSettings", 0, REG_BINARY, blob.data(),
                        static_cast<DWORD>(blob.size())) == ERROR_SUCCESS;
}

void RemoveUserProxySettings() {
  Utils::UniqueRegKey key;
  // A missing key means there is no value to remove, so nothing is done.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kConnections, 0, KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS) return;
  RegDeleteValueW(key.Get(), L"DefaultConnectionSettings");
}

int ProxyPort(const std::wstring& proxyDir, const std::string& which) {
  std::string text;
  if (!ReadFileBytes(proxyDir + L"\\ports", &text)) return 0;
  std::istringstream ports(text);
  std::string name;
  int port = 0;
  // The file is read as whitespace-separated name and number pairs; the first matching name wins,
  // and a malformed pair ends the search with 0.
  while (ports >> name >> port)
    if (name == which) return port;
  return 0;
}

}  // namespace TestSupport

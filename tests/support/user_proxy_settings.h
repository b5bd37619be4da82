#pragma once
// The user's Internet connection settings in HKCU, as the proxy tests set
// them: WinHTTP (and so the installer) reads them from the REG_BINARY
// "DefaultConnectionSettings"; the ProxyEnable/ProxyServer values are not read.
#include <string>

namespace TestSupport {

// Flags of the settings: any mix of these.
enum UserProxyFlags : unsigned {
  kProxyDirect = 1,
  kProxyNamed = 2,
  kProxyScript = 4,
  kProxyAutoDetect = 8,
};

struct UserProxySettings {
  unsigned flags = kProxyDirect;
  std::string proxy;   // "host:port" or "http=a:80;https=b:8080"
  std::string bypass;  // "<local>;*.example"
  std::string script;  // the configuration script's URL
};

// False when the value could not be written.
bool WriteUserProxySettings(const UserProxySettings& settings);
// Back to no value at all: automatic detection, no proxy.
void RemoveUserProxySettings();

// The port of the proxy named `which` ("open", ...) that the proxies' fixture
// started and wrote into `proxyDir`\ports; 0 when there is none.
int ProxyPort(const std::wstring& proxyDir, const std::string& which);

}  // namespace TestSupport

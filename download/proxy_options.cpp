#include "download/proxy_options.h"

#include "utils/text.h"

namespace Download {

CURLcode ApplyProxyRoute(CURL* handle, const ProxyRoute& route) {
  if (!route.decided) return CURLE_OK;
  // An empty proxy also keeps libcurl from taking one from the environment.
  const std::string proxy = Utils::ToNarrow(route.proxy, Utils::kUtf8CodePage);
  CURLcode result = curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
  if (result || proxy.empty()) return result;
  result = curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  if (result) return result;
  // Two methods: libcurl first asks without credentials and answers a 407
  // with the strongest one the proxy offers, once. ":" means the credentials
  // of the user the process runs as.
  result = curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
  if (result) return result;
  return curl_easy_setopt(handle, CURLOPT_PROXYUSERPWD, ":");
}

bool ProxyRefusedAuthentication(CURL* handle) {
  long connectCode = 0;
  long status = 0;
  if (curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK && connectCode == 407)
    return true;
  return curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 407;
}

std::wstring ProxyForLog(const ProxyRoute& route) { return route.proxy.empty() ? L"none" : route.proxy; }

}  // namespace Download

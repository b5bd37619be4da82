#pragma once
// Hands a ProxyRoute to one libcurl transfer. Through a proxy, a plain http
// request is forwarded and an https one tunnelled with CONNECT, keeping the
// transfer's own TLS verification. A proxy that answers 407 is asked once
// more with the current user's Windows credentials (SSPI: Negotiate, then
// NTLM); no password is ever set.
#include <curl/curl.h>

#include <string>

#include "download/proxy_route.h"

namespace Download {

// Leaves an undecided route to libcurl's defaults. Returns the first option
// that failed, or CURLE_OK.
CURLcode ApplyProxyRoute(CURL* handle, const ProxyRoute& route);

// Whether the proxy's last answer on this handle refused the request for
// want of authentication (407 to a forwarded request or to the CONNECT).
bool ProxyRefusedAuthentication(CURL* handle);

// The proxy for log lines: "host:port", or "none".
std::wstring ProxyForLog(const ProxyRoute& route);

}  // namespace Download

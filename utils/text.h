#pragma once
// Conversions between UTF-16 and narrow text, white-space trimming and the
// system's error texts.
// Narrow text is used only at the edges: libcurl (UTF-8 URLs, active-code-page
// paths), the C runtime and child-process output.
#include <string>

namespace Utils {

constexpr unsigned kActiveCodePage = 0;  // CP_ACP
constexpr unsigned kUtf8CodePage = 65001;

// Empty text when the conversion fails (unknown code page, invalid input for a
// strict code page). Without flags invalid sequences are replaced; `flags` are
// MultiByteToWideChar's (MB_ERR_INVALID_CHARS makes them fail instead).
std::wstring ToWide(const std::string& text, unsigned codePage);
std::wstring ToWide(const char* text, size_t length, unsigned codePage, unsigned long flags = 0);
std::string ToNarrow(const std::wstring& text, unsigned codePage);

// Space, tab, CR, LF, VT and FF.
std::wstring TrimLeft(const std::wstring& text);
std::wstring TrimRight(const std::wstring& text);
std::wstring Trim(const std::wstring& text);
std::string Trim(const std::string& text);

// The system's text for an error code (GetLastError, HRESULT) for log lines,
// without its line end; "" when the system has none.
std::wstring SystemErrorText(unsigned long code);

}  // namespace Utils

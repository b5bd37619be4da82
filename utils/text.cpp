/*
 * Converts between wide and multibyte text with the Windows code-page functions, trims ASCII white
 * space, and turns system error codes into message text. Both conversions first ask for the needed
 * size, then convert into a string of exactly that size. Empty input, input longer than INT_MAX,
 * or any failure gives an empty result, so emptiness cannot tell failure from empty input.
 */
#include "utils/text.h"

#include <windows.h>

#include <climits>

namespace Utils {

std::wstring ToWide(const char* text, size_t length, unsigned codePage, unsigned long flags) {
  // The system functions take an int length, so anything larger than INT_MAX is refused rather
  // than cut.
  if (length == 0 || length > INT_MAX) return {};
  const int n = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), out.data(), n) != n) return {};
  return out;
}

std::wstring ToWide(const std::string& text, unsigned codePage) {
  return ToWide(text.data(), text.size(), codePage);
}

std::string ToNarrow(const std::wstring& text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int len = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, 0, text.data(), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(codePage, 0, text.data(), len, out.data(), n, nullptr, nullptr) != n) return {};
  return out;
}

namespace {
template <class Ch>
bool IsTrimSpace(Ch c) {
  // Only these six ASCII characters count; other Unicode spaces are kept.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <class S>
S TrimImpl(const S& s, bool left, bool right) {
  // Example: " \tab\r\n" ends with b = 2 and e = 4, giving "ab". An all-blank string moves b to e
  // and gives an empty string.
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && IsTrimSpace(s[b])) ++b;
  if (right)
    while (e > b && IsTrimSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}
}  // namespace

std::wstring TrimLeft(const std::wstring& text) { return TrimImpl(text, true, false); }
std::wstring TrimRight(const std::wstring& text) { return TrimImpl(text, false, true); }
std::wstring Trim(const std::wstring& text) { return TrimImpl(text, true, true); }
std::string Trim(const std::string& text) { return TrimImpl(text, true, true); }

std::wstring SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  // System messages end with a line break, which TrimRight removes; an unknown code gives an empty
  // string.
  return TrimRight(text);
}

}  // namespace Utils

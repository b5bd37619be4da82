/*
 * Builds each diagnostic line in two passes. The prefix (process, thread, local time, function,
 * line) and the message are first measured with _vscwprintf, then printed into one heap buffer of
 * exactly that size. The line goes to the debugger through OutputDebugStringW and then to the
 * sink, which is held in an atomic so SetSink can swap it while other threads log. QualifiedName
 * produces the function name used in the prefix. FormatBounded is a separate helper for
 * caller-owned fixed buffers.
 */
#include "utils/log.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>

// The Microsoft CRT formatters are called by their underscore names on purpose:
// they keep "%s" meaning a wide string in wide formats whatever the MinGW stdio
// mode is.
extern "C" {
_CRTIMP int __cdecl _vscwprintf(const wchar_t* format, va_list args);
_CRTIMP int __cdecl _vsnwprintf(wchar_t* buffer, size_t count, const wchar_t* format, va_list args);
}

namespace Log {
namespace {
std::atomic<Sink> g_sink{nullptr};

// The widths are minimums: process id 42 prints as <P00042>, while an id of 123456 prints in full,
// so prefixes are not all the same length.
const wchar_t kPrefix[] = L"<P%05d><T%05d><%04d-%02d-%02d %02d:%02d:%02d.%03d>(%s)<%04d>: ";

int Measure(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = _vscwprintf(format, args);
  va_end(args);
  return n;
}

int Print(wchar_t* buffer, size_t count, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = _vsnwprintf(buffer, count, format, args);
  va_end(args);
  return n;
}
}  // namespace

// Example: "std::vector<int, A> f(int) const". The blank inside the angle brackets is skipped, so
// the last blank before '(' is the one after '>', leaving "f(int) const". Dropping the group gives
// "f const", and the " const" tail then goes, leaving "f".
std::wstring QualifiedName(const char* signature) {
  const std::string s = signature ? signature : "";
  // The name ends at the first '(' outside template brackets; the return type
  // ends at the last blank before it (outside brackets).
  int angle = 0;
  size_t open = std::string::npos, lastSpace = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '<') ++angle;
    else if (c == '>' && angle > 0) --angle;
    else if (angle == 0 && c == ' ') lastSpace = i;
    else if (angle == 0 && c == '(') { open = i; break; }
  }
  std::string name = s.substr(lastSpace == std::string::npos ? 0 : lastSpace + 1);
  // Drop every parenthesised group (parameter lists, lambda signatures) and
  // trailing qualifiers.
  std::string out;
  int paren = 0;
  for (char c : name) {
    if (c == '(') { ++paren; continue; }
    if (c == ')') { if (paren > 0) --paren; continue; }
    if (paren == 0) out += c;
  }
  (void)open;
  // Each tail is tried once, in this order, so only one of them is stripped when it is the last
  // thing in the name.
  for (const char* tail : {" const", " volatile", " noexcept"}) {
    const size_t len = std::char_traits<char>::length(tail);
    if (out.size() >= len && out.compare(out.size() - len, len, tail) == 0) out.erase(out.size() - len);
  }
  // Each byte becomes one wchar_t, so only ASCII names come through unchanged.
  return std::wstring(out.begin(), out.end());
}

void SetSink(Sink sink) { g_sink.store(sink); }

void WriteV(const wchar_t* function, int line, const wchar_t* format, va_list args) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  const int pid = static_cast<int>(GetCurrentProcessId());
  const int tid = static_cast<int>(GetCurrentThreadId());
  const wchar_t* fn = function ? function : L"";

  const int prefixLen = Measure(kPrefix, pid, tid, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                t.wSecond, t.wMilliseconds, fn, line);
  va_list measureArgs;
  // A va_list can be walked only once; measuring with a copy leaves args unread for the real print
  // below.
  va_copy(measureArgs, args);
  const int messageLen = _vscwprintf(format, measureArgs);
  va_end(measureArgs);
  // These limits keep prefixLen + messageLen + 2 below INT_MAX, so the size and the int results
  // that follow cannot overflow.
  if (prefixLen < 0 || messageLen < 0 || prefixLen > INT_MAX / 2 - 2 || messageLen > INT_MAX / 2 - 2) return;

  const size_t capacity = static_cast<size_t>(prefixLen) + static_cast<size_t>(messageLen) + 2;
  std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[capacity]);
  if (!buffer) return;
  Print(buffer.get(), capacity, kPrefix, pid, tid, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
        t.wMilliseconds, fn, line);
  // The message is printed over the prefix's terminator. For example, with prefixLen 60 and
  // messageLen 10, capacity is 72 and the message gets 12 places from offset 60.
  const int written = _vsnwprintf(buffer.get() + prefixLen, capacity - prefixLen, format, args);
  if (written < 0) return;
  // _vsnwprintf adds no terminator when the text exactly fills its room, so the end is marked
  // here.
  buffer[static_cast<size_t>(prefixLen) + written] = L'\0';

  OutputDebugStringW(buffer.get());
  if (Sink sink = g_sink.load()) sink(buffer.get(), static_cast<size_t>(prefixLen) + written);
}

void Write(const wchar_t* function, int line, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(function, line, format, args);
  va_end(args);
}

}  // namespace Log

// A result equal to capacity leaves no room for the terminator and counts as not fitting. For
// example, capacity 5 and the text "abcde" gives 5 from _vsnwprintf, so this returns -1 with an
// empty buffer.
int FormatBoundedV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
  if (!buffer || capacity == 0) return -1;
  if (!format) {
    buffer[0] = L'\0';
    return -1;
  }
  const int n = _vsnwprintf(buffer, capacity, format, args);
  if (n < 0 || static_cast<size_t>(n) >= capacity) {
    buffer[0] = L'\0';
    return -1;
  }
  buffer[n] = L'\0';
  return n;
}

int FormatBounded(wchar_t* buffer, size_t capacity, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatBoundedV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

/*
 * Keeps the text in data_, which points either at the inline buffer or at a new[] buffer of
 * capacity_ + 1 characters. IsInline tells which, and every path that frees or moves storage
 * checks it. Assign and Append build all content, and the substring helpers build theirs through
 * the constructor. length_ excludes the terminator, which is written after every change.
 */
#include "skinui/base/ui_string.h"

#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

#include <cstring>
#include <memory>

namespace SkinUI {

namespace {

// With a limit of 0 or more, wcsnlen stops at the limit or at an earlier terminator, so a length
// past the end of the text is cut there.
int Length(const wchar_t* text, int limit) {
  if (!text) return 0;
  if (limit < 0) return static_cast<int>(wcslen(text));
  return static_cast<int>(wcsnlen(text, static_cast<size_t>(limit)));
}

void Copy(wchar_t* dest, const wchar_t* source, int count) {
  // memmove: the source may lie inside the destination's own string.
  if (count > 0) std::memmove(dest, source, static_cast<size_t>(count) * sizeof(wchar_t));
}

}  // namespace

CUIString::CUIString() = default;

CUIString::CUIString(const wchar_t* text, int length) { Assign(text, length); }

CUIString::CUIString(wchar_t ch) {
  inline_[0] = ch;
  inline_[1] = 0;
  // A zero character gives the empty string, with the terminator already in place.
  length_ = ch ? 1 : 0;
}

CUIString::CUIString(const CUIString& other) { Assign(other.data_, other.length_); }

// The members start at their inline defaults, so the Empty inside the move assignment has nothing
// to free.
CUIString::CUIString(CUIString&& other) noexcept { *this = std::move(other); }

CUIString& CUIString::operator=(const CUIString& other) {
  if (this != &other) Assign(other.data_, other.length_);
  return *this;
}

CUIString& CUIString::operator=(CUIString&& other) noexcept {
  if (this == &other) return *this;
  Empty();
  if (other.IsInline()) {
    // Inline text lies inside other and cannot be taken over, so it is copied together with its
    // terminator.
    Copy(inline_, other.inline_, other.length_ + 1);
  } else {
    data_ = other.data_;
    capacity_ = other.capacity_;
    // other falls back to its inline buffer, so its destructor does not free the buffer that this
    // string now owns.
    other.data_ = other.inline_;
    other.capacity_ = kInlineChars;
  }
  length_ = other.length_;
  other.length_ = 0;
  other.inline_[0] = 0;
  return *this;
}

CUIString& CUIString::operator=(const wchar_t* text) {
  Assign(text);
  return *this;
}

CUIString::~CUIString() {
  if (!IsInline()) delete[] data_;
}

void CUIString::Empty() {
  if (!IsInline()) delete[] data_;
  data_ = inline_;
  capacity_ = kInlineChars;
  length_ = 0;
  inline_[0] = 0;
}

wchar_t CUIString::GetAt(int index) const { return index >= 0 && index < length_ ? data_[index] : 0; }

void CUIString::Assign(const wchar_t* text, int length) {
  int count = Length(text, length);
  if (count <= kInlineChars) {
    // Short text always lives inline; copy before freeing, text may be ours.
    Copy(inline_, text, count);
    inline_[count] = 0;
    if (!IsInline()) delete[] data_;
    data_ = inline_;
    capacity_ = kInlineChars;
  } else if (count <= capacity_) {
    Copy(data_, text, count);
    data_[count] = 0;
  } else {
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[static_cast<size_t>(count) + 1]);
    Copy(buffer.get(), text, count);
    buffer[static_cast<size_t>(count)] = 0;
    if (!IsInline()) delete[] data_;
    data_ = buffer.release();
    capacity_ = count;
  }
  length_ = count;
}

void CUIString::Append(const wchar_t* text) {
  int count = Length(text, -1);
  if (count == 0) return;
  int total = length_ + count;
  if (total <= capacity_) {
    Copy(data_ + length_, text, count);
  } else {
    // A new buffer first: text may point into the old one.
    int capacity = capacity_ * 2 > total ? capacity_ * 2 : total;
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[static_cast<size_t>(capacity) + 1]);
    Copy(buffer.get(), data_, length_);
    Copy(buffer.get() + length_, text, count);
    if (!IsInline()) delete[] data_;
    data_ = buffer.release();
    capacity_ = capacity;
  }
  length_ = total;
  // Written for both branches: the in-place copy above leaves the terminator unwritten.
  data_[length_] = 0;
}

CUIString& CUIString::operator+=(const wchar_t* text) {
  Append(text);
  return *this;
}

CUIString& CUIString::operator+=(wchar_t ch) {
  wchar_t text[2] = {ch, 0};
  Append(text);
  return *this;
}

CUIString operator+(const CUIString& a, const wchar_t* b) {
  CUIString result(a);
  result.Append(b);
  return result;
}

int CUIString::Compare(const wchar_t* other) const { return wcscmp(data_, other ? other : L""); }

int CUIString::CompareNoCase(const wchar_t* other) const { return _wcsicmp(data_, other ? other : L""); }

int CUIString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= length_) return -1;
  const wchar_t* found = wcschr(data_ + start, ch);
  // wcschr matches a zero character at the terminator, so searching for 0 gives -1.
  return found && ch ? static_cast<int>(found - data_) : -1;
}

int CUIString::Find(const wchar_t* sub, int start) const {
  // start may equal the length, where an empty sub is found.
  if (!sub || start < 0 || start > length_) return -1;
  const wchar_t* found = wcsstr(data_ + start, sub);
  return found ? static_cast<int>(found - data_) : -1;
}

int CUIString::Replace(const wchar_t* from, const wchar_t* to) {
  int fromLength = Length(from, -1);
  if (fromLength == 0) return 0;
  if (!to) to = L"";
  CUIString result;
  int count = 0;
  int pos = 0;
  // Each search starts again after the previous match, so matches never overlap: in "aaa", "aa" is
  // replaced once.
  for (int found = Find(from, 0); found >= 0; found = Find(from, pos)) {
    result.Append(Mid(pos, found - pos));
    result.Append(to);
    pos = found + fromLength;
    ++count;
  }
  // When nothing is found, the string is left untouched.
  if (count == 0) return 0;
  result.Append(data_ + pos);
  *this = std::move(result);
  return count;
}

CUIString CUIString::Left(int n) const {
  if (n < 0) n = 0;
  // Example: Left(3) of "abcdef" gives "abc"; Left(10) gives the whole text.
  return CUIString(data_, n < length_ ? n : length_);
}

CUIString CUIString::Mid(int pos, int n) const {
  if (pos < 0) pos = 0;
  if (pos >= length_) return CUIString();
  int rest = length_ - pos;
  if (n < 0 || n > rest) n = rest;
  return CUIString(data_ + pos, n);
}

CUIString CUIString::Right(int n) const {
  if (n < 0) n = 0;
  if (n > length_) n = length_;
  // Example: Right(2) of "abcdef" starts at index 4 and gives "ef".
  return CUIString(data_ + length_ - n, n);
}

CUIString CUIString::Format(const wchar_t* format, ...) {
  CUIString result;
  if (!format) return result;
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // The length is measured on a copy of the argument list, because formatting uses up its own
  // list. A negative (failed) or zero length leaves the result empty.
  int length = _vscwprintf(format, measure);
  va_end(measure);
  if (length > 0) {
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[static_cast<size_t>(length) + 1]);
    int written = _vsnwprintf(buffer.get(), static_cast<size_t>(length) + 1, format, args);
    if (written >= 0) result.Assign(buffer.get(), written);
  }
  va_end(args);
  return result;
}

}  // namespace SkinUI

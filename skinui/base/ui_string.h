#pragma once
// The toolkit's wide string. Short texts (names, colours, attribute values)
// are the common case, so up to kInlineChars characters live inside the
// object and only longer text goes to the heap.
#include <windows.h>

namespace SkinUI {

class CUIString {
 public:
  static constexpr int kInlineChars = 63;

  CUIString();
  // A null text is the empty string; length -1 reads up to the terminator,
  // any other length copies at most that many characters (stopping early at
  // a terminator inside them).
  CUIString(const wchar_t* text, int length = -1);  // NOLINT: implicit on purpose, texts convert freely
  CUIString(wchar_t ch);                            // NOLINT
  CUIString(const CUIString& other);
  CUIString(CUIString&& other) noexcept;
  CUIString& operator=(const CUIString& other);
  CUIString& operator=(CUIString&& other) noexcept;
  CUIString& operator=(const wchar_t* text);
  ~CUIString();

  const wchar_t* GetData() const { return data_; }  // never null
  operator const wchar_t*() const { return data_; }  // NOLINT
  int GetLength() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  void Empty();
  wchar_t GetAt(int index) const;  // 0 outside the text

  // Both accept text that points into this string itself.
  void Assign(const wchar_t* text, int length = -1);
  void Append(const wchar_t* text);
  CUIString& operator+=(const wchar_t* text);
  CUIString& operator+=(wchar_t ch);
  friend CUIString operator+(const CUIString& a, const wchar_t* b);

  bool operator==(const wchar_t* other) const { return Compare(other) == 0; }
  bool operator!=(const wchar_t* other) const { return Compare(other) != 0; }
  // A null text compares as the empty string.
  int Compare(const wchar_t* other) const;
  int CompareNoCase(const wchar_t* other) const;

  // Positions are character indexes; -1 when absent or start is outside.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  // Replaces every non-overlapping occurrence, left to right; returns the count.
  int Replace(const wchar_t* from, const wchar_t* to);

  // Counts are clamped to the text; negative counts give the empty string.
  CUIString Left(int n) const;
  CUIString Mid(int pos, int n = -1) const;
  CUIString Right(int n) const;

  // msvcrt conventions: %s takes a wide string. Output of any length.
  static CUIString Format(const wchar_t* format, ...);

 private:
  bool IsInline() const { return data_ == inline_; }

  wchar_t* data_ = inline_;
  int length_ = 0;
  int capacity_ = kInlineChars;  // characters, not counting the terminator
  wchar_t inline_[kInlineChars + 1] = {};
};

}  // namespace SkinUI

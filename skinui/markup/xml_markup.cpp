// CXmlMarkup: owning the text and the element table, decoding the input.
#include "skinui/markup/xml_markup.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "skinui/archive/skin_file.h"

namespace SkinUI {
namespace {

// Copies at most capacity - 1 characters and always terminates, and a null source gives an empty
// string; for example, capacity 100 keeps 99 characters.
void CopyTruncated(wchar_t* destination, size_t capacity, const wchar_t* source) {
  size_t i = 0;
  if (source) {
    for (; i + 1 < capacity && source[i]; ++i) destination[i] = source[i];
  }
  destination[i] = 0;
}

std::unique_ptr<wchar_t[]> NewText(size_t units) {
  // One unit more than asked, set to NUL, so the parser always finds an end even when the input
  // holds no terminator; nothrow turns a failed allocation into a null result that callers report
  // as out of memory.
  std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[units + 1]);
  if (text) text[units] = 0;
  return text;
}

const wchar_t* FileMessage(SkinFileStatus status) {
  switch (status) {
    case SkinFileStatus::OpenFailed: return L"Error opening file";
    case SkinFileStatus::Empty: return L"File is empty";
    case SkinFileStatus::TooLarge: return L"File too large";
    case SkinFileStatus::ReadFailed: return L"Could not read file";
    case SkinFileStatus::NoArchive: return L"Error opening zip file";
    case SkinFileStatus::NotFound: return L"Could not find ziped file";
    case SkinFileStatus::ExtractFailed: return L"Could not unzip file";
    case SkinFileStatus::Ok: break;
  }
  return nullptr;
}

}  // namespace

void CXmlMarkup::FreeDeleter::operator()(void* p) const { std::free(p); }

void CXmlMarkup::Release() {
  text_.reset();
  elements_.reset();
  elementCount_ = 0;
  capacity_ = 0;
}

void CXmlMarkup::SetError(const wchar_t* message, const wchar_t* location) {
  CopyTruncated(errorMessage_, sizeof errorMessage_ / sizeof *errorMessage_, message);
  CopyTruncated(errorLocation_, sizeof errorLocation_ / sizeof *errorLocation_, location);
}

bool CXmlMarkup::FailLoad(const wchar_t* message) {
  Release();
  SetError(message, nullptr);
  return false;
}

uint32_t CXmlMarkup::ReserveElement() {
  // With no elements the table counts as full, so the first reservation of a load always
  // reallocates.
  if (elementCount_ == 0) capacity_ = 0;
  if (elementCount_ == capacity_) {
    // Large steps: one reallocation serves hundreds of elements.
    const uint64_t grown = static_cast<uint64_t>(capacity_) + capacity_ / 2 + 500;
    // Keeps the table's byte size within 32 bits.
    if (grown > UINT32_MAX / sizeof(ElementRecord)) return 0;
    void* table = std::realloc(elements_.get(), static_cast<size_t>(grown) * sizeof(ElementRecord));
    if (!table) return 0;
    // realloc has already freed or kept the old block, so ownership is dropped without freeing
    // before the new pointer is taken.
    elements_.release();
    elements_.reset(static_cast<ElementRecord*>(table));
    capacity_ = static_cast<uint32_t>(grown);
  }
  const uint32_t index = elementCount_++;
  elements_.get()[index] = ElementRecord{};
  return index;
}

bool CXmlMarkup::TakeText(std::unique_ptr<wchar_t[]> text) {
  if (!text) return FailLoad(L"Out of memory");
  text_ = std::move(text);
  bool parsed = false;
  try {
    parsed = Parse();
  } catch (const std::bad_alloc&) {  // the stack of open elements could not grow
    SetError(L"Out of memory", nullptr);
  }
  // Any failure, returned or thrown, releases the text and the table, so no half-built document
  // stays readable.
  if (!parsed) Release();
  return parsed;
}

bool CXmlMarkup::Load(const wchar_t* xml) {
  Release();
  if (!xml) return FailLoad(L"No input");
  const size_t length = wcslen(xml);
  std::unique_ptr<wchar_t[]> text = NewText(length);
  // The terminator is already in place from NewText.
  if (text) std::memcpy(text.get(), xml, length * sizeof(wchar_t));
  return TakeText(std::move(text));
}

bool CXmlMarkup::LoadFromMemory(const void* bytes, size_t size, int encoding) {
  Release();
  // Zero bytes with a null pointer is allowed and loads an empty text.
  if (size && !bytes) return FailLoad(L"No input");
  const unsigned char* input = static_cast<const unsigned char*>(bytes);

  if (encoding == kXmlEncodingUtf16) {
    const bool little = size >= 2 && input[0] == 0xFF && input[1] == 0xFE;
    const bool big = size >= 2 && input[0] == 0xFE && input[1] == 0xFF;
    if (!little && !big) return FailLoad(L"Expected byte-order mark");
    // Example: 7 bytes hold the 2-byte mark and 2 full units; 7 / 2 - 1 = 2, and the last byte is
    // not read.
    const size_t units = size / 2 - 1;  // an odd last byte is dropped
    std::unique_ptr<wchar_t[]> text = NewText(units);
    if (!text) return FailLoad(L"Out of memory");
    // The caller's bytes stay as they are: big-endian units are swapped on
    // the way into our own buffer.
    const unsigned char* unit = input + 2;
    for (size_t i = 0; i < units; ++i, unit += 2) {
      text[i] = little ? static_cast<wchar_t>(unit[0] | unit[1] << 8) : static_cast<wchar_t>(unit[0] << 8 | unit[1]);
    }
    return TakeText(std::move(text));
  }

  unsigned codePage = CP_UTF8;
  if (encoding == kXmlEncodingUtf8) {
    if (size >= 3 && input[0] == 0xEF && input[1] == 0xBB && input[2] == 0xBF) {
      input += 3;
      size -= 3;
    }
  } else if (encoding == kXmlEncodingAnsi) {
    codePage = CP_ACP;
  } else {
    return FailLoad(L"Unknown encoding");
  }
  // MultiByteToWideChar takes an int length.
  if (size > INT_MAX) return FailLoad(L"Input too large");
  const char* narrow = reinterpret_cast<const char*>(input);
  // The first call only measures; a failed conversion measures 0 and leads to an empty text rather
  // than an error.
  const int units = size ? MultiByteToWideChar(codePage, 0, narrow, static_cast<int>(size), nullptr, 0) : 0;
  std::unique_ptr<wchar_t[]> text = NewText(units > 0 ? units : 0);
  if (!text) return FailLoad(L"Out of memory");
  if (units > 0) MultiByteToWideChar(codePage, 0, narrow, static_cast<int>(size), text.get(), units);
  return TakeText(std::move(text));
}

bool CXmlMarkup::LoadFromFile(const wchar_t* name, int encoding) {
  Release();
  std::vector<unsigned char> bytes;
  const SkinFileStatus status = ReadSkinFile(name, kMaxFileBytes, bytes);
  // FileMessage gives null only for Ok, which never reaches this call.
  if (status != SkinFileStatus::Ok) return FailLoad(FileMessage(status));
  return LoadFromMemory(bytes.data(), bytes.size(), encoding);
}

CXmlElement CXmlMarkup::GetRoot() const {
  // Index 1 is the first element the parser reserves after slot 0, and the first parsed element is
  // always top-level, so a count above 1 means a root exists.
  return elementCount_ > 1 ? CXmlElement(this, 1) : CXmlElement();
}

}  // namespace SkinUI

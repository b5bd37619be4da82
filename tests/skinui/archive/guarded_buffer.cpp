/*
 * Commits whole pages for the data plus one more page, then makes that last page inaccessible. The
 * bytes are copied so that their last one sits just before it.
 */
#include "tests/skinui/archive/guarded_buffer.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace SkinTest {

GuardedBuffer::GuardedBuffer(const std::string& bytes) : size_(bytes.size()) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const size_t page = info.dwPageSize;
  // Example with 4096-byte pages and 5000 bytes: 2 data pages, 12288 bytes committed, and data_
  // starts 3192 bytes into the block.
  const size_t dataPages = (size_ + page - 1) / page;
  base_ = VirtualAlloc(nullptr, (dataPages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!base_) throw std::runtime_error("VirtualAlloc failed");
  unsigned char* guard = static_cast<unsigned char*>(base_) + dataPages * page;
  DWORD old = 0;
  VirtualProtect(guard, page, PAGE_NOACCESS, &old);
  // An empty input leaves data_ at the guard page itself, so any read faults.
  data_ = guard - size_;
  if (size_) std::memcpy(data_, bytes.data(), size_);
}

GuardedBuffer::~GuardedBuffer() {
  if (base_) VirtualFree(base_, 0, MEM_RELEASE);
}

}  // namespace SkinTest

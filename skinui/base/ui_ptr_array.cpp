/*
 * Stores the pointers in one new[] array, with a count and a capacity. Grow enlarges the array
 * before an append or insert that would overflow it, and removal shifts the tail down with
 * memmove. The array never deletes what its pointers point to.
 */
#include "skinui/base/ui_ptr_array.h"

#include <cstring>
#include <memory>

namespace SkinUI {

CUIPtrArray::CUIPtrArray(int preallocate) {
  if (preallocate > 0) {
    items_ = new void*[static_cast<size_t>(preallocate)];
    capacity_ = preallocate;
  }
}

CUIPtrArray::~CUIPtrArray() { delete[] items_; }

// The members start empty from their initializers, so the assignment's Empty and Add build the
// copy from nothing.
CUIPtrArray::CUIPtrArray(const CUIPtrArray& other) { *this = other; }

CUIPtrArray& CUIPtrArray::operator=(const CUIPtrArray& other) {
  if (this == &other) return *this;
  // Empty also drops the capacity, so the copy grows again from 11 as it adds.
  Empty();
  for (int i = 0; i < other.count_; ++i) Add(other.items_[i]);
  return *this;
}

void* CUIPtrArray::GetAt(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }

void CUIPtrArray::Grow() {
  if (count_ < capacity_) return;
  // Example: the capacity goes 0, 11, 22, 44; the existing items are copied across before the old
  // array is freed.
  int capacity = capacity_ == 0 ? 11 : capacity_ * 2;
  std::unique_ptr<void*[]> items(new void*[static_cast<size_t>(capacity)]);
  if (count_ > 0) std::memcpy(items.get(), items_, static_cast<size_t>(count_) * sizeof(void*));
  delete[] items_;
  items_ = items.release();
  capacity_ = capacity;
}

bool CUIPtrArray::Add(void* p) {
  Grow();
  items_[count_++] = p;
  return true;
}

bool CUIPtrArray::InsertAt(int index, void* p) {
  // Appending at the end goes through Add before the range check, which is why index == size is
  // accepted.
  if (index == count_) return Add(p);
  if (index < 0 || index > count_) return false;
  Grow();
  // Moves the count_ - index items one slot to the right. Grow ran first, so the slot past the end
  // exists.
  std::memmove(items_ + index + 1, items_ + index, static_cast<size_t>(count_ - index) * sizeof(void*));
  items_[index] = p;
  ++count_;
  return true;
}

bool CUIPtrArray::SetAt(int index, void* p) {
  if (index < 0 || index >= count_) return false;
  items_[index] = p;
  return true;
}

bool CUIPtrArray::Remove(int index) {
  if (index < 0 || index >= count_) return false;
  // Moves the count_ - index - 1 items after index one slot to the left; removing the last item
  // moves nothing.
  std::memmove(items_ + index, items_ + index + 1, static_cast<size_t>(count_ - index - 1) * sizeof(void*));
  --count_;
  return true;
}

int CUIPtrArray::Find(void* p) const {
  for (int i = 0; i < count_; ++i) {
    if (items_[i] == p) return i;
  }
  return -1;
}

void CUIPtrArray::Empty() {
  delete[] items_;
  items_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

}  // namespace SkinUI

#pragma once
// An ordered list of pointers it does not own.
namespace SkinUI {

class CUIPtrArray {
 public:
  explicit CUIPtrArray(int preallocate = 0);
  ~CUIPtrArray();
  CUIPtrArray(const CUIPtrArray& other);
  CUIPtrArray& operator=(const CUIPtrArray& other);

  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  int GetCapacity() const { return capacity_; }
  void* GetAt(int index) const;  // null outside
  void* operator[](int index) const { return GetAt(index); }
  void** GetData() const { return items_; }

  // Appending grows the capacity to twice its value, or to 11 from 0.
  bool Add(void* p);
  // index may be the size (appends); false outside 0..size.
  bool InsertAt(int index, void* p);
  bool SetAt(int index, void* p);  // false outside
  bool Remove(int index);          // keeps the order of the rest; false outside
  int Find(void* p) const;         // first index, or -1
  void Empty();                    // frees the storage too

 private:
  void Grow();  // makes room for one more

  void** items_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

}  // namespace SkinUI

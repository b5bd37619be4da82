#pragma once
// A file held open so that it stays the file it was when it was opened: the
// holder reads it through the handle, others may still read and start it,
// but nobody can write to it, replace it or delete it until the holder lets
// go (closes, or is destroyed).
#include <windows.h>

#include <string>

#include "utils/handle.h"

namespace Utils {

class FileLock {
 public:
  FileLock() = default;
  // Opens `path` for reading with read sharing only. On failure the lock
  // holds nothing and Error() has the system's reason.
  static FileLock Hold(const std::wstring& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;

  bool Held() const { return file_.Valid(); }
  explicit operator bool() const { return Held(); }
  // The open handle (INVALID_HANDLE_VALUE when nothing is held).
  HANDLE Get() const { return file_.Get(); }
  const std::wstring& Path() const { return path_; }
  // Why Hold failed; 0 when it did not.
  DWORD Error() const { return error_; }

  // Lets the file go; holding nothing afterwards.
  void Close() { file_.Reset(); }

 private:
  UniqueFile file_;
  std::wstring path_;
  DWORD error_ = 0;
};

}  // namespace Utils

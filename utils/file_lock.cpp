#include "utils/file_lock.h"

namespace Utils {

FileLock FileLock::Hold(const std::wstring& path) {
  FileLock lock;
  lock.path_ = path;
  // No FILE_SHARE_WRITE and no FILE_SHARE_DELETE: writing, renaming over the
  // file and deleting it are refused with a sharing violation. Read sharing
  // lets a process be started from it.
  lock.file_.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!lock.file_) lock.error_ = GetLastError();
  return lock;
}

}  // namespace Utils

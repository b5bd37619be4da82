/*
 * Process and file helpers for tests: locating the binary and package folders, running a child
 * process with a time-out, scratch directories that remove themselves, whole-file reads and
 * writes, and ending processes by executable name. TempDir relies on RemoveTree for its cleanup.
 * Most helpers report failure through their return value and leave no error state behind.
 */
#include "tests/support/process.h"

#include <rpc.h>
#include <tlhelp32.h>

#include "utils/handle.h"

namespace TestSupport {

// Returns the executable's directory without a trailing separator.
std::wstring BinDir() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s = path;
  return s.substr(0, s.find_last_of(L"\\/"));
}

// Example: C:\x\bin\t.exe has BinDir C:\x\bin, so PackageDir is C:\x\packages.
std::wstring PackageDir() {
  const std::wstring bin = BinDir();
  return bin.substr(0, bin.find_last_of(L"\\/")) + L"\\packages";
}

DWORD RunAndWait(const std::wstring& commandLine, DWORD timeoutMs, const wchar_t* workingDir) {
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  std::wstring cmd = commandLine;
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, workingDir, &si, &pi))
    return 0xFFFFFFF0;
  Utils::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // On time-out the child is terminated and given up to 5 s to exit, and 0xFFFFFFF1 is returned.
  if (WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    WaitForSingleObject(process.Get(), 5000);
    return 0xFFFFFFF1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.Get(), &code);
  return code;
}

TempDir::TempDir() {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  static LONG counter = 0;
  // Process id, a per-process counter and the tick count keep names apart within a run and across
  // runs.
  path_ = std::wstring(tmp) + L"pmtest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(InterlockedIncrement(&counter)) + L"_" + std::to_wstring(GetTickCount());
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir() { RemoveTree(path_); }

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      // The . and .. entries are skipped; recursing into them would reach the parent folder or the
      // folder itself.
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        // Clearing attributes first lets read-only files be deleted.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // The directory itself is removed last, once its contents are gone. Failures along the way are
  // ignored.
  RemoveDirectoryW(path.c_str());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  Utils::UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return false;
  DWORD written = 0;
  // CREATE_ALWAYS truncates any existing file; the result is true only when every byte was
  // written.
  return WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
  // Sharing read, write and delete lets this read a file that another process still has open.
  Utils::UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return false;
  bytes->clear();
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(f.Get(), buf, sizeof(buf), &got, nullptr) && got > 0) bytes->append(buf, got);
  return true;
}

// FALSE means an existing target file is overwritten.
bool CopyFileTo(const std::wstring& from, const std::wstring& to) { return CopyFileW(from.c_str(), to.c_str(), FALSE); }

std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

int EndProcessesNamed(const wchar_t* exe) {
  int ended = 0;
  Utils::UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
    // The executable name match ignores case.
    if (_wcsicmp(entry.szExeFile, exe) != 0) continue;
    Utils::UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    // A process that cannot be opened is skipped and not counted.
    if (!process) continue;
    ::TerminateProcess(process.Get(), 0);
    ::WaitForSingleObject(process.Get(), 10000);
    // Counted once termination is requested, after waiting up to 10 s for the process to exit.
    ++ended;
  }
  return ended;
}

}  // namespace TestSupport

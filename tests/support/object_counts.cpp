#include "tests/support/object_counts.h"

#include <cstdint>
#include <vector>

namespace TestSupport {
namespace {

// One entry of the GDI handle table that the PEB points to; the table has
// 0x10000 entries and a free entry has type 0.
struct GdiHandleEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type;
  uint8_t flags;
  uint64_t user;
};
static_assert(sizeof(GdiHandleEntry) == 24, "the table's entry layout");
constexpr int kGdiHandles = 0x10000;

// The table's address is in the process environment block, found through
// ntdll's process information (no structure of the block is needed beyond
// the one offset).
const GdiHandleEntry* HandleTable() {
#ifdef _WIN64
  constexpr size_t kTableOffset = 0xF8;
#else
  constexpr size_t kTableOffset = 0x94;
#endif
  struct BasicInformation {
    LONG_PTR exitStatus;
    BYTE* peb;
    ULONG_PTR affinity;
    LONG_PTR priority;
    ULONG_PTR processId;
    ULONG_PTR parentId;
  } info = {};
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "NtQueryInformationProcess") : nullptr));
  if (!query || query(GetCurrentProcess(), 0, &info, sizeof(info), nullptr) < 0 || !info.peb) return nullptr;
  return *reinterpret_cast<const GdiHandleEntry* const*>(info.peb + kTableOffset);
}

// A named function: a lambda does not convert to the 32-bit stdcall callback.
BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<DWORD*>(counter);
  return TRUE;
}

}  // namespace

DWORD GdiObjects() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (counted != 0) return counted;
  const GdiHandleEntry* table = HandleTable();
  if (!table) return 0;
  DWORD used = 0;
  for (int i = 0; i < kGdiHandles; ++i) used += table[i].type != 0;
  return used;
}

DWORD UserObjects() {
  const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  if (counted != 0) return counted;
  DWORD windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

DWORD KernelHandles() {
  struct Entry {
    ULONG ownerPid;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
  };
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  static const auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ULONG needed = 0;
    const LONG status = query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == static_cast<LONG>(0xC0000004) /* STATUS_INFO_LENGTH_MISMATCH */) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status < 0) return 0;
    break;
  }
  const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
  DWORD own = 0;
  for (ULONG i = 0; i < count; ++i) own += entries[i].ownerPid == GetCurrentProcessId();
  return own;
}

ObjectCounts CountObjects() { return {GdiObjects(), UserObjects(), KernelHandles()}; }

}  // namespace TestSupport

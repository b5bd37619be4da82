#pragma once
// The process's GDI and USER object and kernel handle counts, for leak
// checks in tests and benchmarks.
#include <windows.h>

namespace TestSupport {

// GetGuiResources(GR_GDIOBJECTS). Where that answers 0 for a process that
// certainly holds GDI objects (Wine, which does not implement it), the entries
// in use in the process's GDI handle table are counted instead; that count
// includes stock objects but moves with every object made or deleted.
DWORD GdiObjects();

// GetGuiResources(GR_USEROBJECTS), or where that answers 0 (Wine) the
// top-level windows of the calling thread: the USER objects a window or a
// prompt could leave behind (itself, its tool tip).
DWORD UserObjects();

// Kernel handles this process holds, counted in the system handle table
// (GetProcessHandleCount answers 0 under Wine); 0 when it cannot be read.
DWORD KernelHandles();

// The three counts at one moment, to compare before and after many cycles.
struct ObjectCounts {
  DWORD gdi = 0;
  DWORD user = 0;
  DWORD kernel = 0;
};
ObjectCounts CountObjects();

}  // namespace TestSupport

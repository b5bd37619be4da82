#pragma once
// The process-wide list of windows whose procedure a shadow has replaced:
// how the replacement procedure finds the shadow of the window a message is
// for, and the procedure to pass the message on to. Internal to the window
// shadow.
#include <windows.h>

namespace SkinUI {

class CWindowShadow;

namespace ShadowOwners {

struct Entry {
  HWND owner = nullptr;
  // Null once the shadow object is gone while its owner still runs through
  // the replacement procedure (someone else subclassed the owner after it).
  CWindowShadow* shadow = nullptr;
  WNDPROC ownerProc = nullptr;  // the owner's procedure before the shadow's
};

// False when `entry.owner` already has an entry: one shadow per window, since
// a second replacement would take the first for the owner's own procedure.
bool Add(const Entry& entry);
// Gives an entry whose shadow object is gone (ForgetShadow) a new one; false
// when `owner` has no such entry.
bool Adopt(HWND owner, CWindowShadow* shadow);
bool Find(HWND owner, Entry* out);
// The shadow object is going; the entry stays for its procedure.
void ForgetShadow(HWND owner);
void Remove(HWND owner);

}  // namespace ShadowOwners
}  // namespace SkinUI

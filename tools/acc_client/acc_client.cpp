// acc_client: what a screen reader is told about a window, from another
// process, through Active Accessibility alone (AccessibleObjectFromWindow and
// IAccessible).
//
//   acc_client [--pid=PID] COMMAND ...
//   acc_client tree  TITLE [WAIT_MS]        the window's element tree
//   acc_client focus TITLE [WAIT_MS]        the focused element
//   acc_client wait  TITLE NAME [WAIT_MS]   until an element NAME is there
//   acc_client press TITLE NAME [WAIT_MS]   its default action, once it is there
//   acc_client gone  TITLE [WAIT_MS]        until no window has that title
//   acc_client set   TITLE NAME VALUE [WAIT_MS]  sets its value (a combo box's entry)
//
// TITLE is the exact caption of a visible top-level window, of the process
// PID alone when `--pid=PID` comes first (the installer and the product it
// starts both title their windows "Parlomind"); the wait (default
// 10000 ms) covers the window and the element appearing. One line per
// element, UTF-8, fields separated by tabs:
//   depth  role  name  value  states  left,top,width,height
// with the window element at depth 0, roles and states as short words
// ("pushbutton", "focusable,checked"). Exit codes: 0 done, 1 usage,
// 2 no such window, 3 no such element, 4 the element refused, 5 COM failed.
#include <windows.h>
#include <oleacc.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "tools/acc_client/acc_read.h"
#include "utils/com.h"

namespace {

using AccRead::ChildVariant;
using AccRead::Describe;
using AccRead::Element;
using AccRead::NavigateChildren;

constexpr int kUsage = 1, kNoWindow = 2, kNoElement = 3, kRefused = 4, kComFailed = 5;

// Pipes lose wide text printed with %ls under Wine: UTF-8 is written here.
void WriteUtf8(HANDLE out, const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  if (size <= 0) return;
  std::string bytes(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Write(const std::wstring& text) { WriteUtf8(::GetStdHandle(STD_OUTPUT_HANDLE), text); }

void Fail(const std::wstring& text) { WriteUtf8(::GetStdHandle(STD_ERROR_HANDLE), L"acc_client: " + text + L"\n"); }

std::wstring Hex(HRESULT hr) {
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"0x%08lx", static_cast<unsigned long>(hr));
  return text;
}

// Tabs and line ends inside a text would break the line format.
std::wstring Field(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  }
  return text;
}

std::wstring RoleWord(long role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT: return L"client";
    case ROLE_SYSTEM_DIALOG: return L"dialog";
    case ROLE_SYSTEM_WINDOW: return L"window";
    case ROLE_SYSTEM_PUSHBUTTON: return L"pushbutton";
    case ROLE_SYSTEM_CHECKBUTTON: return L"checkbutton";
    case ROLE_SYSTEM_RADIOBUTTON: return L"radiobutton";
    case ROLE_SYSTEM_LINK: return L"link";
    case ROLE_SYSTEM_PROGRESSBAR: return L"progressbar";
    case ROLE_SYSTEM_TEXT: return L"text";
    case ROLE_SYSTEM_STATICTEXT: return L"statictext";
    case ROLE_SYSTEM_COMBOBOX: return L"combobox";
    default: return L"role" + std::to_wstring(role);
  }
}

std::wstring StateWords(long state) {
  static const struct {
    long bit;
    const wchar_t* word;
  } kWords[] = {
      {STATE_SYSTEM_UNAVAILABLE, L"unavailable"}, {STATE_SYSTEM_FOCUSABLE, L"focusable"},
      {STATE_SYSTEM_FOCUSED, L"focused"},         {STATE_SYSTEM_CHECKED, L"checked"},
      {STATE_SYSTEM_INVISIBLE, L"invisible"},     {STATE_SYSTEM_PROTECTED, L"protected"},
      {STATE_SYSTEM_READONLY, L"readonly"},       {STATE_SYSTEM_EXPANDED, L"expanded"},
  };
  std::wstring words;
  for (const auto& w : kWords) {
    if ((state & w.bit) == 0) continue;
    if (!words.empty()) words += L",";
    words += w.word;
  }
  return words;
}

std::wstring Line(int depth, const Element& e) {
  return std::to_wstring(depth) + L"\t" + RoleWord(e.role) + L"\t" + Field(e.name) + L"\t" + Field(e.value) + L"\t" +
         StateWords(e.state) + L"\t" + std::to_wstring(e.location.left) + L"," + std::to_wstring(e.location.top) + L"," +
         std::to_wstring(e.location.right - e.location.left) + L"," +
         std::to_wstring(e.location.bottom - e.location.top) + L"\n";
}

// The process whose windows are looked at; 0 for any.
DWORD g_process = 0;

struct FindTitle {
  const wchar_t* title;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM data) {
  auto* find = reinterpret_cast<FindTitle*>(data);
  if (!::IsWindowVisible(hwnd)) return TRUE;
  DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  if (g_process != 0 && process != g_process) return TRUE;
  wchar_t text[512] = {};
  ::GetWindowTextW(hwnd, text, 512);
  if (std::wcscmp(text, find->title) != 0) return TRUE;
  find->found = hwnd;
  return FALSE;
}

HWND FindWindowTitled(const wchar_t* title) {
  FindTitle find{title};
  ::EnumWindows(&MatchTitle, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Waits for the window, then answers its client object.
int OpenWindow(const wchar_t* title, DWORD waitMs, Utils::UniqueCom<IAccessible>* acc) {
  const DWORD start = ::GetTickCount();
  HWND hwnd = nullptr;
  while (!(hwnd = FindWindowTitled(title))) {
    if (::GetTickCount() - start >= waitMs) {
      Fail(std::wstring(L"no visible window titled \"") + title + L"\"");
      return kNoWindow;
    }
    ::Sleep(100);
  }
  const HRESULT hr = ::AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(acc->Receive()));
  if (FAILED(hr) || !*acc) {
    Fail(L"AccessibleObjectFromWindow failed: " + Hex(hr));
    return kComFailed;
  }
  return 0;
}

void PrintTree(IAccessible* acc, long id, int depth) {
  Write(Line(depth, Describe(acc, id)));
  if (id != CHILDID_SELF) return;  // simple elements, addressed by id
  for (long child : NavigateChildren(acc)) PrintTree(acc, child, depth + 1);
}

long FindElement(IAccessible* acc, const std::wstring& name) {
  for (long id : NavigateChildren(acc)) {
    if (Describe(acc, id).name == name) return id;
  }
  return -1;
}

// Waits for the window and the element; answers the element's id. A window
// that cannot answer for a moment (its thread busy ending, say) is asked
// again until the wait is over, as a screen reader would.
int OpenElement(const wchar_t* title, const wchar_t* name, DWORD waitMs, Utils::UniqueCom<IAccessible>* acc, long* id) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    const int opened = OpenWindow(title, waitMs > spent ? waitMs - spent : 0, acc);
    if (opened == kComFailed && ::GetTickCount() - start < waitMs) {
      ::Sleep(100);
      continue;
    }
    if (opened != 0) return opened;
    *id = FindElement(acc->Get(), name);
    if (*id >= 0) return 0;
    if (::GetTickCount() - start >= waitMs) {
      Fail(std::wstring(L"no element named \"") + name + L"\" in \"" + title + L"\"");
      return kNoElement;
    }
    ::Sleep(100);
  }
}

struct BstrFree {
  void operator()(BSTR text) const { ::SysFreeString(text); }
};

DWORD WaitArgument(int argc, wchar_t** argv, int index) {
  return argc > index ? static_cast<DWORD>(std::wcstoul(argv[index], nullptr, 10)) : 10000;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcsncmp(argv[1], L"--pid=", 6) == 0) {
    g_process = static_cast<DWORD>(std::wcstoul(argv[1] + 6, nullptr, 10));
    --argc;
    ++argv;
  }
  if (argc < 3) {
    Fail(L"usage: acc_client [--pid=PID] tree|focus|gone TITLE [WAIT_MS] | wait|press TITLE NAME [WAIT_MS]"
         L" | set TITLE NAME VALUE [WAIT_MS]");
    return kUsage;
  }
  const std::wstring command = argv[1];
  const wchar_t* title = argv[2];
  Utils::ComApartment com;
  if (!com) {
    Fail(L"CoInitialize failed");
    return kComFailed;
  }
  Utils::UniqueCom<IAccessible> acc;
  if (command == L"tree" || command == L"focus") {
    const int opened = OpenWindow(title, WaitArgument(argc, argv, 3), &acc);
    if (opened != 0) return opened;
    if (command == L"tree") {
      PrintTree(acc.Get(), CHILDID_SELF, 0);
      return 0;
    }
    VARIANT focus;
    ::VariantInit(&focus);
    const HRESULT hr = acc.Get()->get_accFocus(&focus);
    const long id = focus.vt == VT_I4 ? focus.lVal : -1;
    ::VariantClear(&focus);
    if (hr != S_OK || id < 0) {
      Fail(L"nothing in the window has the focus");
      return kNoElement;
    }
    Write(Line(id == CHILDID_SELF ? 0 : 1, Describe(acc.Get(), id)));
    return 0;
  }
  if (command == L"gone") {
    const DWORD waitMs = WaitArgument(argc, argv, 3);
    const DWORD start = ::GetTickCount();
    while (FindWindowTitled(title)) {
      if (::GetTickCount() - start >= waitMs) {
        Fail(std::wstring(L"the window \"") + title + L"\" is still there");
        return kRefused;
      }
      ::Sleep(100);
    }
    return 0;
  }
  if ((command == L"wait" || command == L"press") && argc >= 4) {
    long id = -1;
    const int opened = OpenElement(title, argv[3], WaitArgument(argc, argv, 4), &acc, &id);
    if (opened != 0) return opened;
    if (command == L"wait") {
      Write(Line(1, Describe(acc.Get(), id)));
      return 0;
    }
    const HRESULT hr = acc.Get()->accDoDefaultAction(ChildVariant(id));
    if (FAILED(hr)) {
      Fail(std::wstring(L"\"") + argv[3] + L"\" refused its default action: " + Hex(hr));
      return kRefused;
    }
    return 0;
  }
  if (command == L"set" && argc >= 5) {
    long id = -1;
    const int opened = OpenElement(title, argv[3], WaitArgument(argc, argv, 5), &acc, &id);
    if (opened != 0) return opened;
    const std::unique_ptr<OLECHAR, BstrFree> value(::SysAllocString(argv[4]));
    const HRESULT hr = acc.Get()->put_accValue(ChildVariant(id), value.get());
    if (FAILED(hr)) {
      Fail(std::wstring(L"\"") + argv[3] + L"\" refused the value: " + Hex(hr));
      return kRefused;
    }
    return 0;
  }
  Fail(L"unknown command " + command);
  return kUsage;
}

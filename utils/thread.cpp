/*
 * Creates worker threads suspended through a replaceable factory, names them for debuggers, and
 * runs each Thread's function on the new thread through CallBack. The constructor gives `this` to
 * the thread, so the work reads function_ and parameter_ from the object. Resume() must follow
 * construction, and Launch() does both. Join() and the destructor wait for the work, which keeps
 * the object alive while it runs.
 */
#include "utils/thread.h"

#include <process.h>

#include <atomic>

#include "utils/log.h"
#include "utils/text.h"

namespace Utils {
namespace {
constexpr DWORD kNameThreadException = 0x406D1388;

// MinGW has no __try/__except. A vectored handler sees the exception after
// an attached debugger had its first chance, which is exactly the order the
// classic catch-all filter gives.
LONG CALLBACK SwallowNamingException(EXCEPTION_POINTERS* info) {
  // Continuing resumes execution after RaiseException; every other exception goes on to the next
  // handler.
  if (info->ExceptionRecord->ExceptionCode == kNameThreadException) return EXCEPTION_CONTINUE_EXECUTION;
  return EXCEPTION_CONTINUE_SEARCH;
}

#pragma pack(push, 8)
struct ThreadNameInfo {
  DWORD type = 0x1000;
  LPCSTR name = nullptr;
  DWORD threadId = 0;
  DWORD flags = 0;
};
#pragma pack(pop)

uintptr_t SystemThreadFactory(unsigned(__stdcall* entry)(void*), void* argument, unsigned* id) {
  return _beginthreadex(nullptr, 0, entry, argument, CREATE_SUSPENDED, id);
}
// Each constructor loads the factory once, so a swap affects only threads created afterwards.
std::atomic<ThreadFactory> g_threadFactory{&SystemThreadFactory};
}  // namespace

void SetThreadFactoryForTests(ThreadFactory factory) { g_threadFactory = factory ? factory : &SystemThreadFactory; }

void SetThreadDebugName(unsigned threadId, HANDLE thread, const std::wstring& name) {
  // Thread id 4660 with an empty name gives "t4660".
  const std::wstring wide = name.empty() ? L"t" + std::to_wstring(threadId) : name;
  const std::string narrow = ToNarrow(wide, kActiveCodePage);

  ThreadNameInfo info;
  info.name = narrow.c_str();
  info.threadId = threadId;
  if (PVOID handler = AddVectoredExceptionHandler(1, SwallowNamingException)) {
    // The record is passed as ULONG_PTR words: 24 bytes are 3 words on 64-bit, and 16 bytes are 4
    // words on 32-bit.
    RaiseException(kNameThreadException, 0, sizeof(info) / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&info));
    RemoveVectoredExceptionHandler(handler);
  }

  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Looked up once per process. It is null where kernel32 does not export it, and the name then
  // goes only through the exception.
  static const auto setDescription = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (setDescription && thread) setDescription(thread, wide.c_str());
}

Thread::Thread(void* parameter, std::wstring name, Function function)
    : function_(std::move(function)), parameter_(parameter), name_(std::move(name)) {
  unsigned id = 0;
  // Because creation is suspended, CallBack cannot read the members before this constructor
  // finishes.
  const uintptr_t h = g_threadFactory.load()(&Thread::CallBack, this, &id);
  if (h == 0) {
    error_ = GetLastError();
    if (error_ == 0) error_ = ERROR_NOT_ENOUGH_MEMORY;  // _beginthreadex may set only errno
    return;
  }
  handle_.Reset(reinterpret_cast<HANDLE>(h));
  id_ = id;
  SetThreadDebugName(id_, handle_.Get(), name_);
}

Thread::~Thread() {
  Join();
  name_.clear();
  function_ = nullptr;
}

std::unique_ptr<Thread> Thread::Launch(void* parameter, std::wstring name, Function function) {
  auto thread = std::make_unique<Thread>(parameter, std::move(name), std::move(function));
  if (!thread->Started()) {
    WriteLog(L"worker thread not created, code=%lu:%s\r\n", thread->Error(), SystemErrorText(thread->Error()).c_str());
  } else if (!thread->Resume()) {
    WriteLog(L"ResumeThread FAIL code=%lu:%s\r\n", thread->Error(), SystemErrorText(thread->Error()).c_str());
    // Never resumed, the work cannot end by itself: end the thread so that
    // joining it does not wait for ever.
    TerminateThread(thread->Handle(), 0);
    thread->Join();
  }
  return thread;
}

bool Thread::Resume() {
  if (!handle_) return false;
  // ResumeThread returns the previous suspend count, or (DWORD)-1 on failure.
  if (ResumeThread(handle_.Get()) != static_cast<DWORD>(-1)) return true;
  error_ = GetLastError();
  return false;
}

void Thread::Join() {
  if (!handle_) return;
  // A thread waiting on its own handle never returns, so on itself Join only closes the handle.
  if (!IsCurrent()) WaitForSingleObject(handle_.Get(), INFINITE);
  handle_.Reset();
  id_ = 0xFFFFFFFFu;
}

unsigned __stdcall Thread::CallBack(void* thread) {
  auto* self = static_cast<Thread*>(thread);
  WriteLog(L"THREAD BEGIN\r\n");
  // The object must outlive the work, and the destructor's Join keeps it alive until then.
  if (self->function_) self->function_(self->parameter_);
  WriteLog(L"THREAD END\r\n");
  _endthreadex(0);
  return 0;
}

}  // namespace Utils

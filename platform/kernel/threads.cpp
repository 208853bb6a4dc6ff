// Hosted processes and threads, waits and events.
#include "kernel/process_table.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace host::kernel {
namespace {

// Kernel-wide process and thread bookkeeping. Every access shown here holds KernelLock.
struct Tables {
  // Weak entries, so the map never keeps a process alive. FindProcess returns null once the last
  // owner drops it.
  std::map<DWORD, std::weak_ptr<ProcessState>> processes;
  std::shared_ptr<ProcessState> bootProcess;
  // Each id is advanced before use, so the first process gets 0xFFF10010 and the first thread
  // 0xFFF80004.
  DWORD nextProcessId = 0xFFF10000;  // Windows 95 ids look like this: large, never reused
  DWORD nextThreadId = 0xFFF80000;
  std::function<void(ProcessState&)> processEndHandler;
  std::vector<std::function<void(DWORD)>> threadEndHandlers;
  // Only threads begun through StartThread appear here. Adopted threads do not, which is how
  // ExitThread tells the two apart.
  std::vector<std::weak_ptr<ThreadState>> threads;
};

Tables& T() {
  static Tables tables;
  return tables;
}

// Set by a started thread's wrapper, or lazily by CurrentThread through adoption. It is reset when
// the thread ends.
thread_local std::shared_ptr<ThreadState> tThread;

// A thread the station did not start (the test's or `ovx`'s) is adopted by
// the boot process the first time it asks who it is.
std::shared_ptr<ThreadState> AdoptForeignThread() {
  // An adopted thread is neither listed in threads nor counted in liveThreads. EndAllPrograms
  // therefore never asks it to end, and ExitThread refuses it. Its owner is null if no boot
  // process exists yet.
  std::lock_guard lock(KernelLock());
  auto thread = std::make_shared<ThreadState>();
  thread->id = T().nextThreadId += 4;
  thread->owner = T().bootProcess;
  thread->started = true;
  return thread;
}

// Thrown by ExitThread and caught in the wrapper that StartThread builds, which turns it into the
// thread's exit code.
struct ThreadExit {
  DWORD code;
};

// The boot process never ends here; only EndBootProcess ends it. The handler is copied under the
// lock and then run with the lock released, so it may call functions that take it.
void EndProcessIfLastThread(const std::shared_ptr<ProcessState>& process, DWORD exitCode) {
  std::function<void(ProcessState&)> handler;
  {
    std::lock_guard lock(KernelLock());
    if (--process->liveThreads > 0 || process == T().bootProcess) return;
    handler = T().processEndHandler;
  }
  if (handler) handler(*process);
  std::lock_guard lock(KernelLock());
  process->exited = true;
  // A code set earlier by ExitProcess wins. For example, after ExitProcess(5), the process keeps 5
  // whatever its last thread returns.
  if (process->exitCode == STILL_ACTIVE) process->exitCode = exitCode;
  SignalChanged().notify_all();
}

void RunThreadEndHandlers(DWORD threadId) {
  std::vector<std::function<void(DWORD)>> handlers;
  {
    std::lock_guard lock(KernelLock());
    handlers = T().threadEndHandlers;
  }
  for (auto& handler : handlers) handler(threadId);
}

}  // namespace

// One condition variable serves all kernel state. Every change notifies all waiters, and each
// waiter re-checks its own predicate under KernelLock.
std::condition_variable_any& SignalChanged() {
  static std::condition_variable_any changed;
  return changed;
}

std::shared_ptr<ProcessState> NewProcess(const std::string& imagePath, const std::string& commandLine) {
  auto state = std::make_shared<ProcessState>();
  std::lock_guard lock(KernelLock());
  state->process.id = T().nextProcessId += 0x10;
  state->process.imagePath = imagePath;
  state->process.commandLine = commandLine;
  state->process.currentDirectory = kWindowsDirectory;
  T().processes[state->process.id] = state;
  return state;
}

std::shared_ptr<ProcessState> FindProcess(DWORD processId) {
  std::lock_guard lock(KernelLock());
  auto found = T().processes.find(processId);
  return found == T().processes.end() ? nullptr : found->second.lock();
}

// liveThreads starts at 1 for the calling thread. The reset drops any earlier adoption made
// without a boot process, so the next CurrentThread adopts the thread under the boot process.
void StartBootProcess() {
  auto boot = NewProcess(std::string(kWindowsDirectory) + "\\OVXHOST.EXE", "OVXHOST.EXE");
  std::lock_guard lock(KernelLock());
  T().bootProcess = boot;
  boot->liveThreads = 1;
  tThread.reset();  // the calling thread is adopted anew
}

// Runs the end handler for the boot process, then clears every table, so FindProcess finds nothing
// afterwards. Only the calling thread's tThread is reset.
void EndBootProcess() {
  std::function<void(ProcessState&)> handler;
  std::shared_ptr<ProcessState> boot;
  {
    std::lock_guard lock(KernelLock());
    boot = T().bootProcess;
    handler = T().processEndHandler;
  }
  if (boot && handler) handler(*boot);
  std::lock_guard lock(KernelLock());
  if (boot) boot->exited = true;
  T().bootProcess.reset();
  T().processes.clear();
  T().threads.clear();
  tThread.reset();
}

// Only marks the threads. Each one notices at its next WaitForSingleObject or Sleep, both of which
// check terminateRequested.
void EndAllPrograms() {
  std::vector<std::shared_ptr<ThreadState>> live;
  {
    std::lock_guard lock(KernelLock());
    for (auto& weak : T().threads)
      if (auto thread = weak.lock(); thread && !thread->exited) {
        thread->terminateRequested = true;
        live.push_back(thread);
      }
    SignalChanged().notify_all();
  }
  // Programs end at their next wait; give them a moment, then leave them be.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::unique_lock lock(KernelLock());
  for (auto& thread : live)
    SignalChanged().wait_until(lock, deadline, [&] { return thread->exited; });
  for (auto& thread : live)
    if (!thread->exited) std::fprintf(stderr, "station shutdown: thread %lx did not end\n", thread->id);
}

std::shared_ptr<ThreadState> CurrentThread() {
  if (!tThread) tThread = AdoptForeignThread();
  return tThread;
}

Process& CurrentProcess() {
  auto thread = CurrentThread();
  // Reached when a thread was adopted before StartBootProcess, or after EndBootProcess.
  if (!thread->owner) throw std::logic_error("no station is booted");
  return thread->owner->process;
}

DWORD CurrentThreadId() { return CurrentThread()->id; }

// The thread is registered under the lock before the OS thread exists, so handles and
// EndAllPrograms can see it at once.
std::shared_ptr<ThreadState> StartThread(std::shared_ptr<ProcessState> process, std::function<DWORD()> body,
                                         bool suspended) {
  auto thread = std::make_shared<ThreadState>();
  {
    std::lock_guard lock(KernelLock());
    thread->id = T().nextThreadId += 4;
    thread->owner = process;
    thread->started = !suspended;
    ++process->liveThreads;
    T().threads.push_back(thread);
  }
  // The detached lambda holds a shared_ptr to the state, which keeps it alive for as long as the
  // OS thread runs.
  std::thread([thread, body = std::move(body)] {
    tThread = thread;
    {
      std::unique_lock lock(KernelLock());
      // A suspended thread waits here until ResumeStartedThread or a termination request.
      SignalChanged().wait(lock, [&] { return thread->started || thread->terminateRequested; });
    }
    DWORD code = STILL_ACTIVE;
    try {
      // A thread terminated before it started never runs its body.
      if (!thread->terminateRequested) code = body();
    } catch (const ThreadExit& exit) {
      code = exit.code;
    }
    // End handlers run before exited is set, so anyone waiting on the thread wakes only after they
    // have finished.
    RunThreadEndHandlers(thread->id);
    {
      std::lock_guard lock(KernelLock());
      thread->exited = true;
      // A code preset by TerminateThread wins. TerminateThread(h, 4) ends the thread with 4,
      // whatever its body returned.
      if (thread->exitCode == STILL_ACTIVE) thread->exitCode = code;
      SignalChanged().notify_all();
    }
    EndProcessIfLastThread(thread->owner, code);
    tThread.reset();
  }).detach();
  return thread;
}

void ResumeStartedThread(const std::shared_ptr<ThreadState>& thread) {
  std::lock_guard lock(KernelLock());
  thread->started = true;
  SignalChanged().notify_all();
}

void EndThreadIfTerminated() {
  auto thread = CurrentThread();
  bool terminate;
  {
    std::lock_guard lock(KernelLock());
    terminate = thread->terminateRequested;
  }
  // Siblings marked by ExitProcess have no code of their own, so they exit with 0.
  if (terminate) ExitThread(thread->exitCode == STILL_ACTIVE ? 0 : thread->exitCode);
}

void SetProcessEndHandler(std::function<void(ProcessState&)> handler) {
  std::lock_guard lock(KernelLock());
  T().processEndHandler = std::move(handler);
}

void AddThreadEndHandler(std::function<void(DWORD)> handler) {
  std::lock_guard lock(KernelLock());
  T().threadEndHandlers.push_back(std::move(handler));
}

namespace {

// On an auto-reset event the first satisfied wait clears signaled while still holding the lock, so
// one SetEvent releases just one waiter. The others re-check and keep waiting.
struct EventState : WaitableObject {
  bool manualReset = false;
  bool signaled = false;
  bool IsSignaled() const override { return signaled; }
  void OnWaitSatisfied() override {
    if (!manualReset) signaled = false;
  }
};

// Thread and process handles refer to the shared state.
struct ThreadHandle : WaitableObject {
  std::shared_ptr<ThreadState> thread;
  bool IsSignaled() const override { return thread->exited; }
};
struct ProcessHandle : WaitableObject {
  std::shared_ptr<ProcessState> process;
  bool IsSignaled() const override { return process->exited; }
};

}  // namespace

HANDLE NewThreadHandle(std::shared_ptr<ThreadState> thread) {
  auto handle = std::make_shared<ThreadHandle>();
  handle->thread = std::move(thread);
  return AddHandle(handle);
}

HANDLE NewProcessHandle(std::shared_ptr<ProcessState> process) {
  auto handle = std::make_shared<ProcessHandle>();
  handle->process = std::move(process);
  return AddHandle(handle);
}

namespace {
// The current-thread pseudo-handle resolves to the caller, adopted threads included. Any handle
// that is not a thread handle gives null.
std::shared_ptr<ThreadState> ThreadOfHandle(HANDLE handle) {
  if (handle == GetCurrentThread()) return CurrentThread();
  auto object = LookupHandleAs<ThreadHandle>(handle);
  return object ? object->thread : nullptr;
}
}  // namespace

}  // namespace host::kernel

using namespace host::kernel;

extern "C" {

// The new thread joins the caller's process, and every call returns a fresh handle.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  auto thread = StartThread(CurrentThread()->owner, [=] { return lpStartAddress(lpParameter); },
                            (dwCreationFlags & CREATE_SUSPENDED) != 0);
  if (lpThreadId) *lpThreadId = thread->id;
  return NewThreadHandle(thread);
}

void WINAPI ExitThread(DWORD dwExitCode) {
  auto thread = CurrentThread();
  bool hosted;
  {
    std::lock_guard lock(KernelLock());
    // A linear scan of the started threads. Adopted threads cannot take the throw below, because
    // no wrapper catches it on their stacks.
    hosted = std::find_if(T().threads.begin(), T().threads.end(), [&](auto& weak) {
               return weak.lock() == thread;
             }) != T().threads.end();
  }
  if (!hosted) {
    std::fprintf(stderr, "ExitThread on a thread the station did not start\n");
    std::abort();
  }
  // Unwinds the hosted thread's stack back to the thread's start, running destructors.
  throw ThreadExit{dwExitCode};
}

// Does not stop the thread at once: it ends at its next wait or Sleep. The exit code is stored now
// and kept. A thread that has already exited is left unchanged, and the call still returns TRUE.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
  auto thread = ThreadOfHandle(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(KernelLock());
  if (!thread->exited) {
    thread->terminateRequested = true;
    thread->exitCode = dwExitCode;
  }
  SignalChanged().notify_all();
  return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto thread = ThreadOfHandle(hThread);
  if (!thread || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(KernelLock());
  *lpExitCode = thread->exited ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
  auto thread = ThreadOfHandle(hThread);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  // Reports 1 if the thread was waiting to start and 0 otherwise. Suspends are not counted, so a
  // single resume always starts the thread.
  DWORD previous = thread->started ? 0 : 1;
  ResumeStartedThread(thread);
  return previous;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto object = LookupHandleAs<ProcessHandle>(hProcess);
  if (!object || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(KernelLock());
  *lpExitCode = object->process->exited ? object->process->exitCode : STILL_ACTIVE;
  return TRUE;
}

// Waits measure their time-outs in real time: a wait is for another thread's
// work, which the virtual clock does not pace.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<WaitableObject> object;
  if (hHandle == GetCurrentThread()) {
    SetLastError(ERROR_INVALID_HANDLE);  // waiting for oneself would never end
    return WAIT_FAILED;
  }
  object = LookupHandleAs<WaitableObject>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  auto self = CurrentThread();
  std::unique_lock lock(KernelLock());
  // A termination request also wakes the wait, and then ends the thread instead of returning.
  auto ready = [&] { return object->IsSignaled() || self->terminateRequested; };
  bool signaled;
  if (dwMilliseconds == INFINITE)
    signaled = (SignalChanged().wait(lock, ready), true);
  else
    signaled = SignalChanged().wait_for(lock, std::chrono::milliseconds(dwMilliseconds), ready);
  if (self->terminateRequested) {
    lock.unlock();
    EndThreadIfTerminated();
  }
  // Reached without a signal only when the wait timed out.
  if (!signaled || !object->IsSignaled()) return WAIT_TIMEOUT;
  // Runs under the lock, so the auto-reset takes effect before any other waiter re-checks.
  object->OnWaitSatisfied();
  return WAIT_OBJECT_0;
}

// The name is ignored, so every call makes a new event.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  auto event = std::make_shared<EventState>();
  event->manualReset = bManualReset;
  event->signaled = bInitialState;
  return AddHandle(event);
}

BOOL WINAPI SetEvent(HANDLE hEvent) {
  auto event = LookupHandleAs<EventState>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(KernelLock());
  event->signaled = true;
  SignalChanged().notify_all();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent) {
  auto event = LookupHandleAs<EventState>(hEvent);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard lock(KernelLock());
  // No notify is needed: nothing waits for an event to become unsignaled.
  event->signaled = false;
  return TRUE;
}

DWORD WINAPI GetCurrentThreadId(void) { return CurrentThreadId(); }
DWORD WINAPI GetCurrentProcessId(void) { return CurrentProcess().id; }
// Fixed pseudo-handle values. ThreadOfHandle and WaitForSingleObject recognize the thread one.
HANDLE WINAPI GetCurrentThread(void) { return (HANDLE)(LONG_PTR)-2; }
HANDLE WINAPI GetCurrentProcess(void) { return (HANDLE)(LONG_PTR)-1; }

// Termination is checked before and after. A real-clock sleep cannot be cut short, so a request
// made during it is noticed only when it ends.
void WINAPI Sleep(DWORD dwMilliseconds) {
  EndThreadIfTerminated();
  if (host::CurrentStationConfig().realClock) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
  } else {
    // On the virtual clock a sleep passes its time at once.
    host::AdvanceClock(dwMilliseconds);
    std::this_thread::yield();
  }
  EndThreadIfTerminated();
}

void WINAPI FatalExit(int ExitCode) {
  char text[64];
  std::snprintf(text, sizeof text, "FatalExit(%d)\n", ExitCode);
  OutputDebugStringA(text);
  // The optional handler runs first, before this thread or its process ends.
  if (auto handler = FatalExitHandler()) handler(ExitCode);
  // A hosted program ends as a process would, all its threads with it; the station and the other programs
  // go on. A thread of the boot process (a test's, the ovx command's) ends alone.
  bool boot;
  {
    std::lock_guard lock(KernelLock());
    boot = CurrentThread()->owner == T().bootProcess;
  }
  // ExitProcess does not return, since it ends by throwing through ExitThread.
  if (!boot) ExitProcess(static_cast<UINT>(ExitCode));
  ExitThread(static_cast<DWORD>(ExitCode));
}

void WINAPI FatalAppExitA(UINT, LPCSTR lpMessageText) {
  if (lpMessageText) OutputDebugStringA(lpMessageText);
  // -1 reaches ExitProcess as the UINT 0xFFFFFFFF.
  FatalExit(-1);
}

void WINAPI ExitProcess(UINT uExitCode) {
  auto thread = CurrentThread();
  {
    std::lock_guard lock(KernelLock());
    // Set before the siblings end, so EndProcessIfLastThread keeps this code rather than the last
    // thread's.
    thread->owner->exitCode = uExitCode;
    // Marks every other started thread of the same process. Each ends at its next wait or Sleep.
    for (auto& weak : T().threads)
      if (auto other = weak.lock(); other && other->owner == thread->owner && other != thread)
        other->terminateRequested = true;
    SignalChanged().notify_all();
  }
  ExitThread(uExitCode);
}

}  // extern "C"

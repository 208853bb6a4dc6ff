// Messages: per-thread queues, sending within and across threads, posting,
// retrieval in Windows' order (sent, posted, quit, input, paint, timer),
// hooks on sent messages, and timers on the station clock.
#include "kernel/process_table.h"
#include "user/user_internal.h"

#include <algorithm>
#include <chrono>

namespace host::user {
namespace {

// Newest first because SetWindowsHookExA inserts at the front, so the chain runs from the latest
// hook to the oldest.
std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;  // newest first
  return hooks;
}

// Set while a WH_CALLWNDPROC hook runs, so messages the hook itself sends skip the hooks instead
// of recursing into them.
thread_local bool tInCallWndProcHook = false;

// Waiters on the shared condition variable compare wake with the value they saw before looking, so
// a bump between look and wait is not lost.
void Bump(ThreadQueue& queue) {
  ++queue.wake;
  kernel::SignalChanged().notify_all();
}

// Copies the chain of global hooks (thread id 0) and this thread's own, so hook procedures run
// without the lock held.
std::vector<Hook> HooksFor(int kind, DWORD threadId) {
  Lock lock(UserLock());
  std::vector<Hook> chain;
  for (auto& hook : Hooks())
    if (hook.kind == kind && (hook.threadId == threadId || hook.threadId == 0)) chain.push_back(hook);
  return chain;
}

void RunCallWndProcHooks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromThisThread) {
  if (tInCallWndProcHook) return;
  auto chain = HooksFor(WH_CALLWNDPROC, CurrentThread());
  if (chain.empty()) return;
  CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
  tInCallWndProcHook = true;
  // Only the newest hook is called; older ones run only if it passes the call on through
  // CallNextHookEx.
  chain.front().proc(HC_ACTION, fromThisThread, reinterpret_cast<LPARAM>(&cwp));
  tInCallWndProcHook = false;
}

LRESULT CallProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromThisThread) {
  RunCallWndProcHooks(hwnd, msg, wParam, lParam, fromThisThread);
  auto window = FindWindowPtr(hwnd);
  // Hooks still see messages for windows that are gone or have no procedure; those answer 0.
  if (!window || !window->proc) return 0;
  return window->proc(hwnd, msg, wParam, lParam);
}

// Answers every message other threads have sent to this one.
void HandleIncoming(ThreadQueue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      Lock lock(UserLock());
      if (queue.incoming.empty()) return;
      sent = queue.incoming.front();
      queue.incoming.pop_front();
      // The message is pushed on handling before the call so InSendMessage and ReplyMessage inside
      // the procedure find it; the lock is released so the procedure can send and receive in turn.
      queue.handling.push_back(sent);
    }
    LRESULT result = CallProcedure(sent->hwnd, sent->msg, sent->wParam, sent->lParam, false);
    Lock lock(UserLock());
    queue.handling.pop_back();
    // If ReplyMessage already answered, its result stands and the procedure's return value is
    // dropped.
    if (!sent->done) {
      sent->result = result;
      sent->done = true;
    }
    kernel::SignalChanged().notify_all();
  }
}

// A 0,0 range means every message.
bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool ForWindow(HWND filter, HWND target) {
  // A null filter takes everything, thread messages included; a window filter takes that window
  // or, per IsDescendant, one of its descendants, but never a thread message with no window.
  return !filter || target == filter || (target && IsDescendant(filter, target));
}

bool TakeFrom(std::deque<MSG>& list, MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  // The first match in arrival order is taken, so later matching messages never jump ahead.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!InRange(it->message, min, max) || !ForWindow(hwnd, it->hwnd)) continue;
    *out = *it;
    if (remove) list.erase(it);
    return true;
  }
  return false;
}

bool FindPaint(ThreadQueue& queue, MSG* out, HWND hwnd, UINT min, UINT max) {
  if (!InRange(WM_PAINT, min, max)) return false;
  // A breadth-first walk from the desktop: parents are found before their children, and order
  // grows while indexed, so an index rather than an iterator is used.
  std::vector<HWND> order{WindowManager().desktop};
  for (size_t i = 0; i < order.size(); ++i) {
    auto window = FindWindowPtr(order[i]);
    if (!window) continue;
    if (window->threadId == queue.threadId && !IsDesktop(window->handle) && NeedsPaint(*window) &&
        ForWindow(hwnd, window->handle)) {
      *out = MSG{window->handle, WM_PAINT, 0, 0, ClockNow(), WindowManager().cursor};
      return true;
    }
    order.insert(order.end(), window->children.begin(), window->children.end());
  }
  return false;
}

bool FindTimer(ThreadQueue& queue, MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max)) return false;
  DWORD now = ClockNow();
  for (auto& timer : queue.timers) {
    // The signed difference survives wraparound: due 0xFFFFFFF0 and now 0x00000010 give 0x20, so
    // the timer fires.
    if (static_cast<LONG>(now - timer.due) < 0 || !ForWindow(hwnd, timer.hwnd)) continue;
    *out = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), now, WindowManager().cursor};
    // Rescheduled from now rather than from due, so intervals missed during a long wait are not
    // replayed.
    if (remove) timer.due = now + timer.elapse;
    return true;
  }
  return false;
}

// One look at the queue in Windows' order; sent messages are answered on the way.
bool Fetch(ThreadQueue& queue, MSG* out, HWND hwnd, UINT min, UINT max, UINT flags) {
  // Sent messages are answered first, before any filter is applied, as each retrieval on Windows
  // does.
  HandleIncoming(queue);
  bool remove = flags & PM_REMOVE;
  Lock lock(UserLock());
  bool found = TakeFrom(queue.posted, out, hwnd, min, max, remove);
  // Quit is a flag, not a queued message, so it comes only when no matching posted message is
  // left.
  if (!found && queue.quit && InRange(WM_QUIT, min, max)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, ClockNow(), WindowManager().cursor};
    if (remove) queue.quit = false;
    found = true;
  }
  if (!found) {
    // TakeInput is called without the lock held, and the lock is taken again afterwards for paint
    // and timers.
    lock.unlock();
    found = TakeInput(queue, out, hwnd, min, max, remove);
    lock.lock();
  }
  found = found || FindPaint(queue, out, hwnd, min, max) || FindTimer(queue, out, hwnd, min, max, remove);
  if (found) {
    // Only retrieved messages update what GetMessageTime and GetMessagePos report.
    queue.lastMessageTime = out->time;
    queue.lastMessagePos = out->pt;
  }
  return found;
}

void CallGetMessageHooks(MSG* msg, UINT flags) {
  auto chain = HooksFor(WH_GETMESSAGE, CurrentThread());
  // wParam says whether the message was removed; the hook gets a pointer and may change the
  // message before it is returned.
  if (!chain.empty()) chain.front().proc(HC_ACTION, flags & PM_REMOVE, reinterpret_cast<LPARAM>(msg));
}

enum class Idle { Woke, Stuck };

// What a thread does when it has nothing to do: scripted actions first; then
// time passes to the next timer (at once on the virtual clock); a modal loop
// with neither is stuck; otherwise the thread waits for another thread.
Idle WaitForWork(ThreadQueue& queue, unsigned seen, const char* plainLoop = nullptr) {
  if (RunNextScriptAction()) return Idle::Woke;
  bool real = CurrentStationConfig().realClock;
  auto self = kernel::CurrentThread();
  Lock lock(UserLock());
  unsigned script = WindowManager().scriptGeneration;
  auto woken = [&] {
    // Besides a bump, a termination request or a new script generation also ends the wait.
    return queue.wake != seen || self->terminateRequested || WindowManager().scriptGeneration != script;
  };
  if (!queue.timers.empty()) {
    DWORD now = ClockNow();
    LONG wait = 0x7FFFFFFF;
    // The nearest due time decides the wait; if a timer is already due, wait is 0 or less and the
    // thread returns at once to fetch it.
    for (auto& timer : queue.timers) wait = std::min<LONG>(wait, static_cast<LONG>(timer.due - now));
    if (wait > 0) {
      if (!real) {
        lock.unlock();
        // On the virtual clock time jumps: with the next timer due in 250 ms, the clock advances
        // by 250 and the wait is over.
        AdvanceClock(static_cast<DWORD>(wait));
      } else {
        queue.idle = true;
        kernel::SignalChanged().wait_for(lock, std::chrono::milliseconds(wait), woken);
        queue.idle = false;
      }
    }
  } else if (!real && !queue.modalLoops.empty()) {
    std::string loop =
        plainLoop ? std::string(plainLoop) + " inside " + queue.modalLoops.back() : queue.modalLoops.back();
    lock.unlock();
    ReportStuckLoop(loop);
    return Idle::Stuck;
  } else {
    queue.idle = true;
    kernel::SignalChanged().wait(lock, woken);
    queue.idle = false;
  }
  if (lock.owns_lock()) lock.unlock();
  // A thread woken to terminate ends here rather than returning to its loop.
  kernel::EndThreadIfTerminated();
  return Idle::Woke;
}

unsigned WakeCount(ThreadQueue& queue) {
  Lock lock(UserLock());
  return queue.wake;
}

bool ValidFilter(HWND hwnd) { return !hwnd || FindWindowPtr(hwnd); }

BOOL PostTo(ThreadQueue& queue, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Lock lock(UserLock());
  // A queue whose thread is gone takes no more posts, and the call fails.
  if (queue.gone) return FALSE;
  queue.posted.push_back(MSG{hwnd, msg, wParam, lParam, ClockNow(), WindowManager().cursor});
  Bump(queue);
  return TRUE;
}

LRESULT SendAcross(const std::shared_ptr<Window>& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{window->handle, msg, wParam, lParam, 0, false, false, CurrentThread()};
  auto target = QueueOf(window->threadId);
  auto own = CurrentQueue();
  auto self = kernel::CurrentThread();
  {
    Lock lock(UserLock());
    // A target already gone answers 0 without waiting.
    if (target->gone) return 0;
    target->incoming.push_back(sent);
    Bump(*target);
  }
  for (;;) {
    // While waiting, this thread keeps answering messages sent to it, so a target that sends back
    // during the call does not wait forever on the sender.
    HandleIncoming(*own);
    Lock lock(UserLock());
    kernel::SignalChanged().wait(lock, [&] {
      return sent->done || !own->incoming.empty() || target->gone || self->terminateRequested;
    });
    // The reply can come from the procedure returning or earlier from ReplyMessage; a target that
    // goes away meanwhile yields 0.
    if (sent->done || target->gone) return sent->done ? sent->result : 0;
    if (self->terminateRequested) {
      lock.unlock();
      kernel::EndThreadIfTerminated();
    }
  }
}

}  // namespace

// The same window and range test Fetch applies, for filtering elsewhere.
bool MessageInFilter(const MSG& msg, HWND hwnd, UINT min, UINT max) {
  return InRange(msg.message, min, max) && ForWindow(hwnd, msg.hwnd);
}

LRESULT CallSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sending within the thread: hooks run with the "from this thread" flag set, then the procedure
  // is called directly.
  return CallProcedure(hwnd, msg, wParam, lParam, true);
}

void Broadcast(UINT msg, WPARAM wParam, LPARAM lParam, bool post) {
  std::vector<HWND> tops;
  {
    Lock lock(UserLock());
    // Only top-level windows, the desktop's children, are reached; the list is copied so no lock
    // is held while sending.
    if (auto desktop = FindWindowPtr(WindowManager().desktop)) tops = desktop->children;
  }
  for (HWND hwnd : tops) {
    if (post)
      PostMessageA(hwnd, msg, wParam, lParam);
    else
      SendMessageA(hwnd, msg, wParam, lParam);
  }
}

void KillWindowTimers(HWND hwnd) {
  Lock lock(UserLock());
  // Every thread's queue is searched, so all timers of the window go, whichever thread set them.
  for (auto& [id, queue] : WindowManager().queues)
    std::erase_if(queue->timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
}

void ClearHooks() {
  Lock lock(UserLock());
  Hooks().clear();
}

void EnterModalLoop(const std::string& name) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  queue->modalLoops.push_back(name);
}

void LeaveModalLoop() {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  if (!queue->modalLoops.empty()) queue->modalLoops.pop_back();
}

bool ModalGetMessage(MSG* msg, const char* loopName) {
  bool stopped = false;
  return ModalGetMessageUntil(msg, loopName, nullptr, &stopped);
}

bool ModalGetMessageUntil(MSG* msg, const char* loopName, const std::function<bool()>& stop, bool* stopped) {
  (void)loopName;
  // loopName is ignored here; the caller has already entered the modal loop under that name.
  auto queue = CurrentQueue();
  *stopped = false;
  for (;;) {
    kernel::EndThreadIfTerminated();
    // stop is checked before each fetch, so a caller's condition ends the wait even when messages
    // are waiting.
    if (stop && stop()) {
      *stopped = true;
      return false;
    }
    unsigned seen = WakeCount(*queue);
    if (Fetch(*queue, msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg->message == WM_QUIT) {
        // The quit is posted again so the outer GetMessageA loop also ends.
        PostQuitMessage(static_cast<int>(msg->wParam));  // the outer loop sees it too
        return false;
      }
      return true;
    }
    // Stuck means nothing scripted and no timer on the virtual clock; the modal loop then ends as
    // if quit.
    if (WaitForWork(*queue, seen) == Idle::Stuck) return false;
  }
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt, bool raw) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  auto queue = QueueOf(window->threadId);
  Lock lock(UserLock());
  // Input goes to its own list, read after posted messages; raw is stored with it for TakeInput.
  queue->input.push_back(InputEvent{MSG{hwnd, msg, wParam, lParam, ClockNow(), pt}, raw});
  Bump(*queue);
}

void WakeThreadOf(HWND hwnd) {
  auto window = FindWindowPtr(hwnd);
  if (!window) return;
  auto queue = QueueOf(window->threadId);
  Lock lock(UserLock());
  // Wakes the owner thread without giving it a message, so it looks again at its state.
  Bump(*queue);
}

}  // namespace host::user

using namespace host::user;

extern "C" {

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A broadcast sends to each top-level window in turn and always returns TRUE.
  if (hWnd == HWND_BROADCAST) {
    Broadcast(Msg, wParam, lParam, false);
    return TRUE;
  }
  auto window = CheckWindow(hWnd);
  if (!window) return 0;
  // The desktop belongs to no thread: its procedure answers on the sender's, else the send would wait forever.
  if (window->threadId == CurrentThread() || IsDesktop(hWnd)) return CallSent(hWnd, Msg, wParam, lParam);
  // Another thread's window: the caller blocks until that thread answers.
  return SendAcross(window, Msg, wParam, lParam);
}

BOOL WINAPI SendNotifyMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd == HWND_BROADCAST) {
    Broadcast(Msg, wParam, lParam, true);
    return TRUE;
  }
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  if (window->threadId == CurrentThread() || IsDesktop(hWnd)) {
    CallSent(hWnd, Msg, wParam, lParam);
    return TRUE;
  }
  // Queued for the owner thread like a send, but the caller returns at once without a result.
  auto sent = std::make_shared<SentMessage>();
  *sent = SentMessage{hWnd, Msg, wParam, lParam, 0, false, true, CurrentThread()};
  auto target = QueueOf(window->threadId);
  Lock lock(UserLock());
  target->incoming.push_back(sent);
  Bump(*target);
  return TRUE;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null window posts a thread message to the caller's own thread.
  if (!hWnd) return PostThreadMessageA(CurrentThread(), Msg, wParam, lParam);
  if (hWnd == HWND_BROADCAST) {
    Broadcast(Msg, wParam, lParam, true);
    return TRUE;
  }
  auto window = CheckWindow(hWnd);
  if (!window) return FALSE;
  return PostTo(*QueueOf(window->threadId), hWnd, Msg, wParam, lParam);
}

// A thread receives thread messages once it has a queue (it called USER), as on Windows.
BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  {
    Lock lock(UserLock());
    auto found = WindowManager().queues.find(idThread);
    if (found != WindowManager().queues.end()) queue = found->second;
  }
  // The caller gets a queue on demand even if it has none yet.
  if (!queue && idThread == CurrentThread()) queue = CurrentQueue();
  if (!queue) {
    SetLastError(1444 /* ERROR_INVALID_THREAD_ID */);
    return FALSE;
  }
  return PostTo(*queue, nullptr, Msg, wParam, lParam);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  if (!ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  host::kernel::EndThreadIfTerminated();
  auto queue = CurrentQueue();
  // PM_NOREMOVE leaves posted messages and input in place, and timers keep their due time.
  if (!Fetch(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg)) {
    return FALSE;  // a peek never waits, so scripted actions are left for the next wait
  }
  // Hooks see only messages actually retrieved.
  CallGetMessageHooks(lpMsg, wRemoveMsg);
  return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg || !ValidFilter(hWnd)) {
    SetLastError(lpMsg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    // -1 is returned for bad arguments, as GetMessage does, unlike FALSE for WM_QUIT.
    return -1;
  }
  auto queue = CurrentQueue();
  for (;;) {
    host::kernel::EndThreadIfTerminated();
    // The wake count is read before the fetch so anything arriving between fetch and wait wakes
    // the thread.
    unsigned seen = WakeCount(*queue);
    if (Fetch(*queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE)) break;
    // A program's own loop inside a modal loop, with the script run out, is stuck as that loop is: it gets
    // WM_QUIT (not posted: the loops around it find out for themselves) instead of waiting for ever.
    if (WaitForWork(*queue, seen, "GetMessageA") == Idle::Stuck) {
      Lock lock(UserLock());
      *lpMsg = MSG{nullptr, WM_QUIT, 0, 0, host::ClockNow(), WindowManager().cursor};
      return FALSE;
    }
  }
  CallGetMessageHooks(lpMsg, PM_REMOVE);
  // WM_QUIT is still copied out, with its exit code, but returns FALSE so the loop ends.
  return lpMsg->message != WM_QUIT;
}

BOOL WINAPI WaitMessage(void) {
  auto queue = CurrentQueue();
  unsigned seen = WakeCount(*queue);
  MSG msg;
  // Returns at once when anything matching is waiting; nothing is taken from the queue.
  if (Fetch(*queue, &msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  // Stuck inside a modal loop: the program's loop finds WM_QUIT next, as its GetMessageA would.
  if (WaitForWork(*queue, seen, "WaitMessage") == Idle::Stuck) PostQuitMessage(0);
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer message with a procedure goes only to the procedure, never to the window procedure,
  // even when the timer has a window.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // Only a timer's own procedure is called: a forged WM_TIMER cannot jump anywhere.
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    bool known = false;
    {
      auto queue = CurrentQueue();
      Lock lock(UserLock());
      for (auto& timer : queue->timers)
        if (timer.hwnd == lpMsg->hwnd && timer.id == lpMsg->wParam && timer.proc == proc) known = true;
    }
    // The last argument is the tick count at dispatch, not the message time.
    if (known) proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  auto window = CheckWindow(lpMsg->hwnd);
  // Messages for another thread's window are not dispatched from this thread and answer 0.
  if (!window || window->threadId != CurrentThread() || !window->proc) return 0;
  return window->proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  // Only a flag and code are kept, so several calls leave just the last code, retrieved after all
  // posted messages.
  queue->quit = true;
  queue->quitCode = nExitCode;
  Bump(*queue);
}

BOOL WINAPI InSendMessage(void) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  return !queue->handling.empty();
}

BOOL WINAPI ReplyMessage(LRESULT lResult) {
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  // Only the innermost message being handled can be answered, and only once; a second reply
  // returns FALSE.
  if (queue->handling.empty() || queue->handling.back()->done) return FALSE;
  queue->handling.back()->result = lResult;
  queue->handling.back()->done = true;
  host::kernel::SignalChanged().notify_all();
  return TRUE;
}

DWORD WINAPI GetMessagePos(void) {
  auto queue = CurrentQueue();
  // x goes in the low word and y in the high: (100, 200) gives 0x00C80064.
  return MAKELONG(queue->lastMessagePos.x, queue->lastMessagePos.y);
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(CurrentQueue()->lastMessageTime); }

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString) {
  if (!lpString || !*lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key = lpString;
  // Names are matched without regard to case, so "MyMsg" and "MYMSG" get the same number.
  for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Lock lock(UserLock());
  auto& slot = WindowManager().registeredMessages[key];
  // The first registration of a name takes the next number; later ones return it again.
  if (!slot) slot = WindowManager().nextAtom++;
  return slot;
}

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  if (idHook != WH_CALLWNDPROC && idHook != WH_GETMESSAGE) {
    SetLastError(1426 /* ERROR_INVALID_HOOK_FILTER: the host runs no other kind */);
    return nullptr;
  }
  if (!lpfn) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  Lock lock(UserLock());
  // Hook handles come from a counter stepped by 0x10, like menu handles here.
  Hook hook{reinterpret_cast<HHOOK>(static_cast<ULONG_PTR>(WindowManager().nextHook)), idHook, lpfn, dwThreadId};
  WindowManager().nextHook += 0x10;
  Hooks().insert(Hooks().begin(), hook);
  return hook.handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  Lock lock(UserLock());
  auto found = std::find_if(Hooks().begin(), Hooks().end(), [&](const Hook& hook) { return hook.handle == hhk; });
  if (found == Hooks().end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  Hooks().erase(found);
  return TRUE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  int kind = 0;
  {
    Lock lock(UserLock());
    for (auto& hook : Hooks())
      if (hook.handle == hhk) kind = hook.kind;
  }
  // An unknown handle ends the chain with 0.
  if (!kind && hhk) return 0;
  auto chain = HooksFor(kind, CurrentThread());
  auto self = std::find_if(chain.begin(), chain.end(), [&](const Hook& hook) { return hook.handle == hhk; });
  // The chain is rebuilt for the calling thread; past the oldest hook there is no next, and 0 is
  // returned.
  if (self == chain.end() || self + 1 == chain.end()) return 0;
  return (self + 1)->proc(nCode, wParam, lParam);
}

// Timers belong to the queue of the window's thread (or the caller's for
// thread timers) and fire on the station clock.
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<ThreadQueue> queue;
  if (hWnd) {
    auto window = CheckWindow(hWnd);
    if (!window) return 0;
    // A window timer can only be set from the window's own thread.
    if (window->threadId != CurrentThread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  queue = CurrentQueue();
  Lock lock(UserLock());
  UINT_PTR id = nIDEvent;
  if (!hWnd) {
    // A thread timer keeps its id only when a thread timer with that nonzero id exists; otherwise
    // a fresh id is taken, so passing 0 always creates a new one.
    bool existing = std::any_of(queue->timers.begin(), queue->timers.end(),
                                [&](const Timer& t) { return !t.hwnd && t.id == nIDEvent && nIDEvent; });
    if (!existing) id = WindowManager().nextThreadTimer++;
  }
  // A zero interval becomes 1 ms.
  UINT elapse = std::max<UINT>(uElapse, 1);
  Timer timer{hWnd, id, elapse, lpTimerFunc, host::ClockNow() + elapse};
  auto found = std::find_if(queue->timers.begin(), queue->timers.end(),
                            [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
  // Setting an existing timer again replaces its interval and procedure and restarts its count
  // from now.
  if (found != queue->timers.end())
    *found = timer;
  else
    queue->timers.push_back(timer);
  Bump(*queue);
  // A window timer reports its id, or 1 when the id is 0, so success is never 0.
  return hWnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::shared_ptr<ThreadQueue> queue = CurrentQueue();
  if (hWnd) {
    auto window = FindWindowPtr(hWnd);
    // A window timer lives in the owner thread's queue; for a window that is gone, the caller's
    // queue is searched instead.
    if (window) queue = QueueOf(window->threadId);
  }
  Lock lock(UserLock());
  auto found = std::find_if(queue->timers.begin(), queue->timers.end(),
                            [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (found == queue->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->timers.erase(found);
  // A WM_TIMER already taken out of the queue is not recalled, as on Windows.
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN && lpMsg->wParam == VK_F1 && lpMsg->hwnd) {
    // F1 is a request for help: DefWindowProcA makes it WM_HELP.
    auto queue = CurrentQueue();
    Lock lock(UserLock());
    // WM_KEYF1 is posted behind whatever is already queued, with the key's time and point.
    queue->posted.push_back(MSG{lpMsg->hwnd, WM_KEYF1, 0, 0, lpMsg->time, lpMsg->pt});
    Bump(*queue);
    return TRUE;
  }
  // Keys with no character give a negative value and nothing is posted.
  int ch = CharacterOfKey(static_cast<UINT>(lpMsg->wParam));
  if (ch < 0) return FALSE;
  // Alt keys arrive as WM_SYSKEYDOWN and become WM_SYSCHAR.
  UINT msg = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  auto queue = CurrentQueue();
  Lock lock(UserLock());
  queue->posted.push_back(MSG{lpMsg->hwnd, msg, static_cast<WPARAM>(ch), lpMsg->lParam, lpMsg->time, lpMsg->pt});
  Bump(*queue);
  return TRUE;
}

}  // extern "C"

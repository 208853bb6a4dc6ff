// Driving programs from another thread on the real clock (the `ovx script`
// command): message boxes held open until that thread answers them, and
// knowing when a program's thread has taken the input it was given.
#include "kernel/process_table.h"
#include "user/user_internal.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>
#include <thread>

namespace host::user {
namespace {

struct OpenBox {
  MessageBoxRecord record;
  std::vector<int> buttons;
  int answer = 0;
};

struct HeldBoxes {
  bool hold = false;
  std::list<std::shared_ptr<OpenBox>> open;  // oldest first
};

HeldBoxes& H() {
  static HeldBoxes held;
  return held;
}

// Takes the box off the open list however its wait ends (an answer, or its thread being ended).
struct OpenBoxEntry {
  std::shared_ptr<OpenBox> box;
  ~OpenBoxEntry() {
    Lock lock(UserLock());
    H().open.remove(box);
  }
};

}  // namespace

void WaitForHeldAnswer(const MessageBoxRecord& record, const std::vector<int>& buttons, int* answer) {
  OpenBoxEntry entry{std::make_shared<OpenBox>(OpenBox{record, buttons, 0})};
  {
    Lock lock(UserLock());
    if (!H().hold) return;
    H().open.push_back(entry.box);
  }
  auto queue = CurrentQueue();
  auto self = kernel::CurrentThread();
  for (;;) {
    unsigned seen;
    {
      Lock lock(UserLock());
      seen = queue->wake;
    }
    // The box's loop goes on handling what its thread is sent and posted, as a box's own loop does.
    PumpMessages();
    Lock lock(UserLock());
    if (entry.box->answer) {
      *answer = entry.box->answer;
      return;
    }
    queue->idle = true;
    kernel::SignalChanged().wait(
        lock, [&] { return queue->wake != seen || entry.box->answer || self->terminateRequested; });
    queue->idle = false;
    lock.unlock();
    kernel::EndThreadIfTerminated();
  }
}

void HoldMessageBoxes(bool hold) {
  Lock lock(UserLock());
  H().hold = hold;
}

std::vector<MessageBoxRecord> OpenMessageBoxes() {
  Lock lock(UserLock());
  std::vector<MessageBoxRecord> boxes;
  for (auto& box : H().open) boxes.push_back(box->record);
  return boxes;
}

bool AnswerMessageBox(int answer) {
  Lock lock(UserLock());
  for (auto& box : H().open) {
    if (box->answer) continue;  // answered, its thread has not yet taken it
    if (std::find(box->buttons.begin(), box->buttons.end(), answer) == box->buttons.end()) return false;
    box->answer = answer;
    kernel::SignalChanged().notify_all();
    return true;
  }
  return false;
}

bool WaitUntilIdle(HWND window, DWORD timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      Lock lock(UserLock());
      auto target = FindWindowPtr(window);
      if (!target) return true;  // gone: nothing is left to wait for
      auto queue = QueueOf(target->threadId);
      if (queue->gone || (queue->idle && queue->input.empty() && queue->posted.empty() && queue->incoming.empty() &&
                          queue->handling.empty()))
        return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace host::user

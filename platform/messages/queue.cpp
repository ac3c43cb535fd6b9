// Per-thread message queues. A thread's queue is made when the thread first needs one and
// retired when the thread ends; sends still waiting on a retired queue are answered 0, so
// no sender waits forever on a thread that is gone.
//
// A thread takes its messages in this order: messages sent from other threads (handled at
// once, inside the call that looks), then posted messages in order, then input from the
// screen, then WM_QUIT, then WM_PAINT for an invalid window, then WM_TIMER. WM_PAINT and
// WM_TIMER are made when looked for, so they never pile up.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>

#include "messages/window.h"

namespace ce::messages {
namespace {

constexpr size_t kMaxPosted = 10000;  // a runaway poster fails instead of eating memory

struct Queue;

struct SentMessage {
  MSG message{};
  std::shared_ptr<Queue> sender;
  LRESULT result = 0;  // the two fields below are guarded by the queue lock
  bool done = false;
};

struct Timer {
  HWND window;
  UINT_PTR id;
  DWORD period;
  DWORD due;  // GetTickCount value
  TIMERPROC procedure;
};

struct Queue {
  explicit Queue(DWORD owner) : thread(owner) {}
  const DWORD thread;
  // Guarded by the queue lock.
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::vector<Timer> timers;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  // Wakes the owner for new messages and for the replies to its own sends.
  std::condition_variable wake;
};

std::mutex& QueueLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Live queues by thread (queue lock).
std::map<DWORD, std::shared_ptr<Queue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::shared_ptr<Queue>>;
  return *queues;
}

void Answer(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done = true;
  sent.sender->wake.notify_all();
}

// Retires the thread's queue when the thread ends.
struct QueueOwner {
  std::shared_ptr<Queue> queue;
  ~QueueOwner() {
    if (!queue) return;
    std::lock_guard lock(QueueLock());
    Queues().erase(queue->thread);
    for (auto& sent : queue->sent) Answer(*sent, 0);
    queue->sent.clear();
  }
};
thread_local QueueOwner currentQueue;

std::shared_ptr<Queue> CurrentQueue() {
  if (!currentQueue.queue) {
    auto queue = std::make_shared<Queue>(GetCurrentThreadId());
    std::lock_guard lock(QueueLock());
    Queues()[queue->thread] = queue;
    currentQueue.queue = std::move(queue);
  }
  return currentQueue.queue;
}

// Queue lock held.
std::shared_ptr<Queue> QueueOfThread(DWORD thread) {
  auto found = Queues().find(thread);
  return found == Queues().end() ? nullptr : found->second;
}

BOOL Post(DWORD thread, const MSG& message) {
  std::lock_guard lock(QueueLock());
  auto queue = QueueOfThread(thread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  if (queue->posted.size() >= kMaxPosted) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  queue->posted.push_back(message);
  queue->wake.notify_all();
  return TRUE;
}

// Handles the messages other threads have sent to this one.
void HandleSentMessages(Queue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard lock(QueueLock());
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    const MSG& m = sent->message;
    const LRESULT result = CallProcedure(m.hwnd, m.message, m.wParam, m.lParam);
    std::lock_guard lock(QueueLock());
    Answer(*sent, result);
  }
}

struct Filter {
  HWND window;
  UINT first;
  UINT last;
  bool Accepts(const MSG& message) const {
    if (window && message.hwnd != window) return false;
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
  }
};

// Queue lock held. Takes (or copies) the first message of `messages` the filter accepts.
bool Take(std::deque<MSG>& messages, const Filter& filter, bool remove, MSG& out) {
  for (auto message = messages.begin(); message != messages.end(); ++message) {
    if (!filter.Accepts(*message)) continue;
    out = *message;
    if (remove) messages.erase(message);
    return true;
  }
  return false;
}

// Whether a wrapping tick count has reached `due`.
bool Reached(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

// Queue lock held. A due timer as WM_TIMER; taking it sets its next time one period from now.
bool TakeTimer(Queue& queue, const Filter& filter, bool remove, MSG& out) {
  const DWORD now = GetTickCount();
  std::erase_if(queue.timers, [](const Timer& t) { return t.window && !IsWindow(t.window); });
  for (Timer& timer : queue.timers) {
    MSG message{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), now, {}};
    if (!Reached(now, timer.due) || !filter.Accepts(message)) continue;
    out = message;
    if (remove) timer.due = now + timer.period;
    return true;
  }
  return false;
}

// Queue lock held. Keys typed ahead go to the window that has the focus when the thread
// takes them, not when they were typed, so a key that moves the focus steers the next.
void RetargetKey(const Queue& queue, MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP && message.message != WM_CHAR) return;
  HWND target = KeyTarget();
  if (!target) return;
  std::lock_guard lock(WindowLock());
  auto window = FindWindowObject(target);
  if (window && window->thread == queue.thread) message.hwnd = target;
}

// Queue lock held. Takes (or, without `remove`, copies) the next message for the filter.
bool NextMessage(Queue& queue, const Filter& filter, bool remove, MSG& out) {
  if (Take(queue.posted, filter, remove, out)) {
    if (remove) NoteKeyTaken(out.message, out.wParam);
    return true;
  }
  if (Take(queue.input, filter, remove, out)) {
    if (remove) {
      NoteKeyTaken(out.message, out.wParam);
      RetargetKey(queue, out);
    }
    return true;
  }
  // WM_QUIT comes whatever the filter.
  if (queue.quit) {
    out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {}};
    if (remove) queue.quit = false;
    return true;
  }
  // WM_PAINT stays until the window is validated.
  if (filter.Accepts(MSG{filter.window, WM_PAINT, 0, 0, 0, {}})) {
    if (HWND window = FindWindowToPaint(queue.thread, filter.window)) {
      out = MSG{window, WM_PAINT, 0, 0, GetTickCount(), {}};
      return true;
    }
  }
  return TakeTimer(queue, filter, remove, out);
}

// Queue lock held. Waits for a message, a reply, or the next timer.
void Wait(Queue& queue, std::unique_lock<std::mutex>& lock) {
  if (queue.timers.empty()) {
    queue.wake.wait(lock);
    return;
  }
  const DWORD now = GetTickCount();
  DWORD soonest = UINT32_MAX;
  for (const Timer& timer : queue.timers)
    soonest = std::min<DWORD>(soonest, Reached(now, timer.due) ? 0 : timer.due - now);
  // The virtual clock moves without waking anyone, so it is looked at now and then.
  if (ce::VirtualClockActive()) soonest = std::min<DWORD>(soonest, 5);
  queue.wake.wait_for(lock, std::chrono::milliseconds(soonest));
}

MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MSG{window, message, wParam, lParam, GetTickCount(), {}};
}

}  // namespace

void EnsureQueue() { CurrentQueue(); }

bool PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = FindWindowObject(window);
  if (!target) return false;
  std::lock_guard lock(QueueLock());
  auto queue = QueueOfThread(target->thread);
  if (!queue || queue->input.size() >= kMaxPosted) return false;
  if (message == WM_MOUSEMOVE && !queue->input.empty()) {
    MSG& last = queue->input.back();
    if (last.message == WM_MOUSEMOVE && last.hwnd == window) {
      last = Message(window, message, wParam, lParam);
      return true;
    }
  }
  queue->input.push_back(Message(window, message, wParam, lParam));
  queue->wake.notify_all();
  return true;
}

void WakeThread(DWORD thread) {
  std::lock_guard lock(QueueLock());
  if (auto queue = QueueOfThread(thread)) queue->wake.notify_all();
}

}  // namespace ce::messages

using ce::messages::QueueLock;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = ce::messages::FindWindowObject(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (target->thread == GetCurrentThreadId()) return ce::messages::CallProcedure(window, message, wParam, lParam);

  auto self = ce::messages::CurrentQueue();
  auto sent = std::make_shared<ce::messages::SentMessage>();
  sent->message = ce::messages::Message(window, message, wParam, lParam);
  sent->sender = self;
  {
    std::lock_guard lock(QueueLock());
    auto queue = ce::messages::QueueOfThread(target->thread);
    if (!queue) return 0;  // the window's thread has ended
    queue->sent.push_back(sent);
    queue->wake.notify_all();
  }
  // While waiting for the answer, handle what others send here, so two threads sending
  // to each other do not wait forever.
  for (;;) {
    ce::messages::HandleSentMessages(*self);
    std::unique_lock lock(QueueLock());
    if (sent->done) return sent->result;
    if (self->sent.empty()) self->wake.wait(lock);
  }
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread;
  if (!window) {
    thread = ce::messages::CurrentQueue()->thread;
  } else if (auto target = ce::messages::FindWindowObject(window)) {
    thread = target->thread;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return ce::messages::Post(thread, ce::messages::Message(window, message, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  return ce::messages::Post(threadId, ce::messages::Message(nullptr, message, wParam, lParam));
}

void PostQuitMessage(int exitCode) {
  auto queue = ce::messages::CurrentQueue();
  std::lock_guard lock(QueueLock());
  queue->quit = true;
  queue->quitCode = exitCode;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto queue = ce::messages::CurrentQueue();
  const ce::messages::Filter filter{window, filterMin, filterMax};
  for (;;) {
    ce::messages::HandleSentMessages(*queue);
    std::unique_lock lock(QueueLock());
    if (ce::messages::NextMessage(*queue, filter, true, *msg)) return msg->message != WM_QUIT;
    if (queue->sent.empty()) ce::messages::Wait(*queue, lock);
  }
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg || (window && !IsWindow(window))) return FALSE;
  auto queue = ce::messages::CurrentQueue();
  ce::messages::HandleSentMessages(*queue);
  std::lock_guard lock(QueueLock());
  return ce::messages::NextMessage(*queue, {window, filterMin, filterMax}, (remove & PM_REMOVE) != 0, *msg);
}

// Characters come from the screen's keyboard input together with the key state; posted
// key messages carry no state to translate from, so nothing is added here.
BOOL TranslateMessage(const MSG*) { return FALSE; }

// A WM_TIMER naming a procedure calls it, when it is one of this thread's timers (a posted
// WM_TIMER cannot make the thread call an address of its choosing).
LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto queue = ce::messages::CurrentQueue();
    TIMERPROC procedure = nullptr;
    {
      std::lock_guard lock(QueueLock());
      for (const auto& timer : queue->timers)
        if (timer.window == msg->hwnd && timer.id == msg->wParam &&
            reinterpret_cast<LPARAM>(timer.procedure) == msg->lParam)
          procedure = timer.procedure;
    }
    if (procedure) procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return ce::messages::CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A window's timers belong to the window's thread; a timer without a window to the caller's,
// under an id of the layer's choosing.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  DWORD thread = GetCurrentThreadId();
  if (window) {
    auto target = ce::messages::FindWindowObject(window);
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    thread = target->thread;
  }
  if (thread == GetCurrentThreadId()) ce::messages::CurrentQueue();
  std::lock_guard lock(QueueLock());
  auto queue = ce::messages::QueueOfThread(thread);
  if (!queue) return 0;
  if (!window) {
    static UINT_PTR nextId = 0x7FFF;
    id = ++nextId;
  }
  const DWORD period = std::max<UINT>(elapse, 1);
  const ce::messages::Timer timer{window, id, period, GetTickCount() + period, procedure};
  auto& timers = queue->timers;
  auto found = std::find_if(timers.begin(), timers.end(), [&](const auto& t) { return t.window == window && t.id == id; });
  if (found != timers.end())
    *found = timer;
  else
    timers.push_back(timer);
  queue->wake.notify_all();
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  DWORD thread = GetCurrentThreadId();
  if (window) {
    auto target = ce::messages::FindWindowObject(window);
    if (!target) return FALSE;
    thread = target->thread;
  }
  std::lock_guard lock(QueueLock());
  auto queue = ce::messages::QueueOfThread(thread);
  if (!queue) return FALSE;
  const auto removed = std::erase_if(queue->timers, [&](const auto& t) { return t.window == window && t.id == id; });
  return removed ? TRUE : FALSE;
}

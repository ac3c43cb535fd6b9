// Message queues across threads: posting from a worker to the user-interface thread,
// sending across threads (and back again), quitting, peeking and filters.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ce/files.h"
#include "ce/messages.h"
#include "ce/threads.h"

namespace {

constexpr UINT kAdd = WM_USER + 1;     // answers wParam + lParam, noting the thread it ran on
constexpr UINT kRelay = WM_USER + 2;   // sends kAdd to the window in lParam and answers its result
constexpr UINT kNote = WM_USER + 3;    // a posted message, recorded when dispatched

std::atomic<DWORD> handledOn;
std::vector<WPARAM> notes;

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kAdd:
      handledOn = GetCurrentThreadId();
      return static_cast<LRESULT>(wParam) + lParam;
    case kRelay:
      return SendMessageW(reinterpret_cast<HWND>(lParam), kAdd, wParam, 100);
    case kNote:
      notes.push_back(wParam);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class MessagesQueue : public testing::Test {
 protected:
  void SetUp() override {
    notes.clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = u"Queue";
    RegisterClassW(&windowClass);
    window_ = MakeWindow();
  }
  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassW(u"Queue", nullptr);
  }
  static HWND MakeWindow() {
    return CreateWindowExW(0, u"Queue", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  // Runs the message loop of this thread until WM_QUIT; answers its wParam.
  static WPARAM RunLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return message.wParam;
  }

  HWND window_ = nullptr;
};

struct Work {
  HWND target;
  LRESULT answer = 0;
};

TEST_F(MessagesQueue, WorkerPostsReachTheLoopInOrder) {
  Work work{window_};
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    for (WPARAM i = 1; i <= 3; ++i) PostMessageW(w->target, kNote, i, 0);
    PostMessageW(w->target, WM_CLOSE, 0, 0);  // the default closes: the loop ends below
    return 0;
  }, &work, 0, nullptr);
  MSG message;
  while (IsWindow(window_) && GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
  EXPECT_EQ(notes, (std::vector<WPARAM>{1, 2, 3}));
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
}

TEST_F(MessagesQueue, SendFromAnotherThreadRunsOnTheOwnerAndAnswers) {
  Work work{window_};
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    w->answer = SendMessageW(w->target, kAdd, 2, 3);
    PostMessageW(w->target, WM_NULL, 0, 0);
    return 0;
  }, &work, 0, nullptr);
  handledOn = 0;
  MSG message;
  // The sent message is handled inside GetMessageW; only the posted WM_NULL comes out.
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_NULL));
  WaitForSingleObject(worker, INFINITE);
  EXPECT_EQ(work.answer, 5);
  EXPECT_EQ(handledOn, GetCurrentThreadId());
  CloseHandle(worker);
}

// The worker owns a window and sends to the user-interface window, whose handler sends
// back to the worker's window while the worker still waits: both must be served.
TEST_F(MessagesQueue, SendsBackAndForthDoNotDeadlock) {
  static HWND workerWindow;
  static HANDLE workerReady;
  workerReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Work work{window_};
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
    auto* w = static_cast<Work*>(p);
    workerWindow = MakeWindow();
    SetEvent(workerReady);
    w->answer = SendMessageW(w->target, kRelay, 7, reinterpret_cast<LPARAM>(workerWindow));
    DestroyWindow(workerWindow);
    PostMessageW(w->target, WM_NULL, 0, 0);
    return 0;
  }, &work, 0, nullptr);
  WaitForSingleObject(workerReady, INFINITE);
  MSG message;
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  WaitForSingleObject(worker, INFINITE);
  EXPECT_EQ(work.answer, 107);
  for (HANDLE handle : {worker, workerReady}) CloseHandle(handle);
}

TEST_F(MessagesQueue, SendToAWindowWhoseThreadEndedAnswersZero) {
  static HWND orphan;
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    orphan = MakeWindow();  // left behind when the thread ends
    return 0;
  }, nullptr, 0, nullptr);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  EXPECT_EQ(SendMessageW(orphan, kAdd, 1, 1), 0);
  EXPECT_FALSE(PostMessageW(orphan, kNote, 0, 0));
}

TEST_F(MessagesQueue, QuitComesAfterPostedMessages) {
  PostMessageW(window_, kNote, 1, 0);
  PostQuitMessage(3);
  PostMessageW(nullptr, kNote, 2, 0);  // a thread message, no window
  MSG message;
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.wParam, 1u);
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit is taken once";
}

TEST_F(MessagesQueue, PeekKeepsOrTakesAndFilters) {
  HWND other = MakeWindow();
  PostMessageW(window_, kNote, 1, 0);
  PostMessageW(other, kAdd, 2, 0);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 1u);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, kAdd, kAdd, PM_REMOVE)) << "the range skips the first";
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&message, other, 0, 0, PM_REMOVE)) << "nothing left for that window";
  ASSERT_TRUE(PeekMessageW(&message, window_, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(other);
  EXPECT_EQ(GetMessageW(&message, other, 0, 0), -1) << "a stale window filter";
}

TEST_F(MessagesQueue, ThreadMessagesNeedAQueue) {
  static std::atomic<DWORD> workerId;
  static HANDLE ready;
  ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE worker = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    workerId = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
    SetEvent(ready);
    return static_cast<DWORD>(RunLoop());
  }, nullptr, 0, nullptr);
  WaitForSingleObject(ready, INFINITE);
  EXPECT_TRUE(PostThreadMessageW(workerId, WM_QUIT, 9, 0));
  WaitForSingleObject(worker, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(worker, &code);
  EXPECT_EQ(code, 9u);
  EXPECT_FALSE(PostThreadMessageW(workerId, WM_NULL, 0, 0)) << "its queue went with the thread";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
  for (HANDLE handle : {worker, ready}) CloseHandle(handle);
}

}  // namespace

// The handler only records the signal and wakes a watcher thread through a pipe; the
// watcher posts WM_CLOSE to the program's main window (the lowest top-level window without
// an owner: the player's window, or a dialog program's dialog), as the desktop's close box
// does, so the program stops and stores what it stores on its own thread. A second signal
// ends the process at once, for a close that cannot finish.
#include "startup/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "ce/messages.h"
#include "messages/window.h"

namespace ce::startup {
namespace {

std::atomic<int> closingSignal{0};
int wakeFds[2] = {-1, -1};

void OnSignal(int signal) {
  int none = 0;
  if (!closingSignal.compare_exchange_strong(none, signal)) _exit(128 + signal);
  const char wake = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFds[1], &wake, 1);
}

HWND MainWindow() {
  std::lock_guard lock(messages::WindowLock());
  for (const auto& window : messages::TopLevelWindows()) {
    if (!window->parent) return window->handle;
  }
  return nullptr;
}

void Watch() {
  char wake;
  ssize_t n;
  do n = read(wakeFds[0], &wake, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1) return;
  // Without a window the program has nothing to close yet or is already ending.
  if (HWND window = MainWindow()) PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace

void CloseOnSignals() {
  signal(SIGPIPE, SIG_IGN);
  if (pipe2(wakeFds, O_CLOEXEC) != 0) return;
  std::thread(Watch).detach();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int ClosingSignal() { return closingSignal.load(); }

}  // namespace ce::startup

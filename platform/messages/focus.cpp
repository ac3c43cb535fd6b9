// Who takes input: the capture (pen), the focus (keys), the foreground window, and the
// keyboard state that key messages leave behind as they are taken from a queue.
#include <array>
#include <atomic>

#include "messages/window.h"
#include "screen/screen.h"

namespace ce::messages {
namespace {

// Guarded by the window lock.
struct InputOwners {
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND foreground = nullptr;
};
InputOwners& Owners() {
  static InputOwners owners;
  return owners;
}

// Bit 0x80: down; bit 0x01: toggled by each press.
std::array<std::atomic<uint8_t>, 256>& KeyStates() {
  static std::array<std::atomic<uint8_t>, 256> states{};
  return states;
}

// Window lock held. Whether `window` is `ancestor` or lies inside it.
bool IsWithin(HWND window, HWND ancestor) {
  for (auto w = FindWindowObject(window); w; w = w->IsChildWindow() ? FindWindowObject(w->parent) : nullptr)
    if (w->handle == ancestor) return true;
  return false;
}

// Window lock held. The highest visible, enabled top-level window other than `leaving`.
HWND NextForeground(HWND leaving) {
  const auto& windows = TopLevelWindows();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w)
    if ((*w)->handle != leaving && ((*w)->style & WS_VISIBLE) && !((*w)->style & WS_DISABLED)) return (*w)->handle;
  return nullptr;
}

}  // namespace

void Activate(const std::shared_ptr<Window>& window, bool raise) {
  bool raised = false;
  {
    std::lock_guard lock(WindowLock());
    auto top = TopLevelOf(window);
    if (!top) return;
    if (raise) raised = Restack(top, HWND_TOP, false);
    Owners().foreground = top->handle;
  }
  if (raised) screen::Current().WindowsChanged();
}

void ForgetInputState(HWND window) {
  std::lock_guard lock(WindowLock());
  InputOwners& owners = Owners();
  if (owners.capture && IsWithin(owners.capture, window)) owners.capture = nullptr;
  if (owners.focus && IsWithin(owners.focus, window)) owners.focus = nullptr;
  if (owners.foreground == window) owners.foreground = NextForeground(window);
}

void NoteKeyTaken(UINT message, WPARAM virtualKey) {
  if (virtualKey > 0xFF) return;
  auto& state = KeyStates()[virtualKey];
  if (message == WM_KEYDOWN) {
    // A press (not a repeat) flips the toggle bit.
    uint8_t old = state.load(), next;
    do {
      next = (old & 0x80) ? old : static_cast<uint8_t>(0x80 | ((old ^ 1) & 1));
    } while (!state.compare_exchange_weak(old, next));
  } else if (message == WM_KEYUP) {
    state.fetch_and(0x01);
  }
}

}  // namespace ce::messages

using ce::messages::FindWindowObject;
using ce::messages::Owners;
using ce::messages::WindowLock;

HWND SetCapture(HWND window) {
  if (!FindWindowObject(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old;
  {
    std::lock_guard lock(WindowLock());
    old = Owners().capture;
    Owners().capture = window;
  }
  if (old && old != window) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard lock(WindowLock());
    old = Owners().capture;
    Owners().capture = nullptr;
  }
  if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(WindowLock());
  return Owners().capture;
}

// Focusing a window makes its top-level window the foreground window. A disabled window
// cannot take the focus.
HWND SetFocus(HWND window) {
  auto target = window ? FindWindowObject(window) : nullptr;
  if (window && !target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND old;
  {
    std::lock_guard lock(WindowLock());
    if (target && (target->style & WS_DISABLED)) return nullptr;
    old = Owners().focus;
    Owners().focus = window;
  }
  if (old == window) return old;
  if (target) ce::messages::Activate(target, false);
  if (old) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard lock(WindowLock());
  return Owners().focus;
}

BOOL SetForegroundWindow(HWND window) {
  auto target = FindWindowObject(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ce::messages::Activate(target, true);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard lock(WindowLock());
  return Owners().foreground;
}

HWND GetActiveWindow() { return GetForegroundWindow(); }

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  const uint8_t state = ce::messages::KeyStates()[static_cast<size_t>(virtualKey)].load();
  return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

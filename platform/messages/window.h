// The window core: window classes and the window objects behind HWND. The calls of
// messages.h are a thin surface over these; drawing and screens extend Window.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ce/messages.h"
#include "ce/threads.h"

namespace ce::messages {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  WNDCLASSW info{};  // its name pointers are not kept: they point into the registrar's memory
  int windows = 0;   // windows of the class alive (window lock)
};

class Window {
 public:
  virtual ~Window() = default;
  bool IsChildWindow() const { return (style & WS_CHILD) != 0; }

  HWND handle = nullptr;
  DWORD thread = 0;  // the creating thread, which runs every message of the window
  std::shared_ptr<WindowClass> windowClass;

  // Guarded by the window lock.
  WNDPROC procedure = nullptr;
  HWND parent = nullptr;       // a child window's parent, a top-level window's owner
  std::vector<HWND> children;  // child and owned windows, in creation order
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  bool announced = false;  // its creation is logged: from now on text changes are too
  bool destroying = false;
};

// Guards the classes, the windows' fields and the list of top-level windows. Never held
// while a window procedure runs.
std::mutex& WindowLock();

// Null for a stale or foreign handle.
std::shared_ptr<Window> FindWindowObject(HWND window);
// Whether the class goes by this name (compared without regard to case) or atom.
bool ClassMatches(const WindowClass& windowClass, LPCWSTR nameOrAtom);
// Window lock held. The class registered under this name or atom, or null.
std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom);

// Runs the window's procedure on the calling thread; 0 when the window is gone.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Replaces the window's text; a change of an announced top-level window is logged.
void SetText(Window& window, std::u16string text);
// Copies the window's text into `buffer` of `maxChars` (terminator included), cut when it
// does not fit; answers the characters copied.
int CopyText(Window& window, LPWSTR buffer, int maxChars);

// The calling thread's message queue is made when it first needs one; a thread that
// creates a window needs one.
void EnsureQueue();

// A handle as the event log writes it: lower-case hexadecimal without prefix.
std::u16string HandleText(HWND window);

}  // namespace ce::messages

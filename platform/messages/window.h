// The window core: window classes and the window objects behind HWND. The calls of
// messages.h and windows.h are a thin surface over these; the screen reads them.
//
// Locks, always taken in this order and never the other way round: a queue's lock, then the
// window lock, then the drawing lock (gdi.h). Nothing posts or sends with the window lock held.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ce/messages.h"
#include "ce/threads.h"
#include "ce/windows.h"
#include "gdi/surface.h"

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

  // Place: screen coordinates for a top-level window, parent client coordinates for a child.
  RECT rect{0, 0, 0, 0};
  RECT update{0, 0, 0, 0};  // invalid part of the client area (client coordinates), merged
  bool erase = false;       // the invalid part still wants WM_ERASEBKGND
  // A top-level window's pixels, frame and client; children draw into their top-level's.
  std::shared_ptr<gdi::Surface> surface;
  struct HandedDC {
    HDC dc;
    enum class Kind { kWindow, kClient, kPaint } kind;
    RECT paint;  // kPaint: the update rectangle it was limited to (client coordinates)
  };
  std::vector<HandedDC> dcs;  // DCs handed out and not released; deleted with the window
  HICON icons[2]{};
  HFONT font = nullptr;
  // The class's extra window bytes (cbWndExtra), read and written by their offset through
  // the window longs: one slot for every four bytes, each wide enough for an address.
  std::vector<LONG_PTR> extra;
};

// The desktop window: no window of the table, it stands for the whole screen.
inline HWND DesktopHandle() { return reinterpret_cast<HWND>(uintptr_t{0x1FFFF}); }

// Window lock held for all of these.
bool IsVisible(const Window& window);  // itself and every ancestor
// Insets of the client area within the window rectangle: frame and caption bar.
RECT ClientInsets(DWORD style, DWORD exStyle);
RECT ClientRect(const Window& window);  // client coordinates
// Where the window's rectangle, and its client area, lie in its top-level's surface.
POINT WindowOrigin(const Window& window);
POINT ClientOrigin(const Window& window);
// The part of the surface the window's drawing may reach: its rectangle cut by every
// ancestor's client area (surface pixels).
RECT VisibleClip(const Window& window);
std::shared_ptr<Window> TopLevelOf(const std::shared_ptr<Window>& window);
// Where the surface of the window's top-level lies on the screen.
POINT SurfaceScreenOrigin(const Window& window);

// Top-level windows from the bottom of the z-order to the top; the topmost band
// (WS_EX_TOPMOST) lies above the rest.
std::vector<std::shared_ptr<Window>>& TopLevelWindows();

// Top-level windows as the screen shows them, bottom first.
struct ScreenWindow {
  HWND handle;
  RECT rect;  // screen coordinates
  std::shared_ptr<gdi::Surface> surface;
  bool topmost;
  HWND owner;       // null for a window of its own (an application window)
  bool popup;       // owned and without a dialog frame: a drop-down, placed exactly, never framed
  HICON icon;       // its own (WM_SETICON), large before small; null when it has none
  HINSTANCE instance;
};
std::vector<ScreenWindow> VisibleTopLevelWindows();

// Painting (painting.cpp). Re-aims the DCs of the window and its descendants after a move,
// a resize or a new surface; deletes them when `release`. Window lock held.
void RetargetDCs(const Window& window, bool release);
// Adds `area` (client coordinates, null for all) of the window and the parts of its
// descendants under it to their update regions and wakes the threads that paint them.
// The visible child windows stacked above the window, and above each of its ancestors, that
// overlap the area get it too, with erasing: they paint after it and so stay on top.
void Invalidate(const std::shared_ptr<Window>& window, const RECT* area, bool erase);
// Marks the visible windows stacked above the window where they overlap `drawn` (surface
// pixels), which its drawing through a window DC covered. Takes the window lock.
void RepaintAbove(const std::shared_ptr<Window>& window, const RECT& drawn);
// Draws the frame and caption bar into the window's pixels, for windows that have them.
// Takes the window lock.
void DrawNonClient(const Window& window);
// Queue lock held. The first visible invalid window of the thread, parents before children;
// `within` limits the search to one window. Null when none.
HWND FindWindowToPaint(DWORD thread, HWND within);

// Which part of a window a screen point falls on.
enum class Part { kNone, kClient, kFrame, kCaption, kCloseBox, kOkButton };
struct Hit {
  std::shared_ptr<Window> window;
  Part part = Part::kNone;
};
Hit HitTest(POINT screen);  // takes the window lock
// The caption part under a point given in window coordinates (caption.cpp).
Part CaptionPart(const Window& window, POINT inWindow);
// The centre of a caption part in window coordinates (the script presses it there).
POINT CaptionPartCentre(const Window& window, Part part);

// Makes the window's top-level window the foreground window; with `raise`, it also goes to
// the top of its band of the z-order. Takes the window lock.
void Activate(const std::shared_ptr<Window>& window, bool raise);
// Window lock held. Moves the window in the z-order as SetWindowPos's insert-after handle
// says, its owned windows along unless `alone`; answers whether anything moved.
bool Restack(const std::shared_ptr<Window>& window, HWND insertAfter, bool alone);
// A window leaves: capture, focus and the foreground pass on (window.cpp, destroy).
void ForgetInputState(HWND window);

// Input from the screen or a script, in screen coordinates (input.cpp).
void PenDown(POINT screen);
void PenMove(POINT screen);
void PenUp(POINT screen);
// The wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the user): a
// WM_MOUSEWHEEL to the capture, else to the window under the pointer.
void WheelInput(POINT screen, int delta);
// A key going down or up; `character`, when not 0, follows the key going down as WM_CHAR.
void KeyInput(UINT virtualKey, bool down, char16_t character);
void CharInput(char16_t character);
// The window keys go to now: the focus when it lies in the foreground window, else the
// foreground window, else the highest visible window (null when that takes no input).
HWND KeyTarget();
// Queues an input message after the thread's posted messages; a pen move replaces a pen
// move still waiting at the end of the queue (queue.cpp).
bool PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Wakes a thread waiting for messages, so it looks for paint again.
void WakeThread(DWORD thread);
// A key state as GetKeyState answers it, updated as key messages are taken from a queue.
void NoteKeyTaken(UINT message, WPARAM virtualKey);

// Guards the classes, the windows' fields and the list of top-level windows. Never held
// while a window procedure runs.
std::mutex& WindowLock();

// Null for a stale or foreign handle.
std::shared_ptr<Window> FindWindowObject(HWND window);
// The child windows (WS_CHILD) of a window, bottom of the z-order first: for windows made
// one after another, the order they were made in. Takes the window lock.
std::vector<HWND> ChildWindows(HWND parent);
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

// Windows on the screen: geometry, visibility and z-order, painting, capture, focus and
// keyboard state. A top-level window's place is in screen coordinates, a child window's in
// its parent's client coordinates. Captioned windows (WS_CAPTION) get the layer's caption
// bar above their client area: the title, a close box (WM_CLOSE) and, with
// WS_EX_CAPTIONOKBTN, an OK button (WM_COMMAND IDOK).
#pragma once
#include <string>

#include "ce/gdi.h"
#include "ce/messages.h"

// SetWindowPos: where the window goes in the z-order.
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8

#define WM_GETICON 0x007F
#define ICON_SMALL 0
#define ICON_BIG 1

#define BN_CLICKED 0

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2  // the width of a vertical scroll bar, and of a combo box's button

// Virtual keys. Letters and digits are their upper-case ASCII codes.
#define VK_LBUTTON 0x01
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;  // SWP_NOMOVE / SWP_NOSIZE / SWP_NOZORDER set for what did not change
};
using LPWINDOWPOS = WINDOWPOS*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // true when WM_ERASEBKGND left the background to the window
  RECT rcPaint;  // client coordinates
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Geometry. WM_WINDOWPOSCHANGED goes to the window after every change; DefWindowProcW
// answers it with WM_MOVE (client origin) and WM_SIZE (client size) for what changed.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect);  // (0, 0) to the client size
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// The window rectangle that holds a client rectangle for these styles.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
HWND GetDesktopWindow();
int GetSystemMetrics(int index);

// Visibility and state. ShowWindow answers whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);  // visible itself and every ancestor
BOOL EnableWindow(HWND window, BOOL enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND window);

// Painting. An invalid window of a thread gets WM_PAINT from GetMessageW/PeekMessageW once
// nothing else is waiting; invalid rectangles merge into one until BeginPaint takes them.
// Windows paint parents before children and lower siblings before higher ones. Overlapping
// windows stay in z-order order whatever their styles: invalidating a window invalidates,
// with erasing, the visible child windows beneath it and those stacked above it (and above
// its ancestors) where they overlap, so they paint after it; UpdateWindow paints those above
// too. Drawing through GetDC/GetWindowDC does the same for what it covered when the DC is
// released. A window's own drawing is clipped to it and its ancestors' client areas only.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC on the window's pixels (GetWindowDC: the whole window; GetDC: the client area),
// usable from any thread until ReleaseDC or the window's destruction; after that it fails.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Input state. The capture takes every pen message until released (WM_CAPTURECHANGED tells
// the window that loses it). Keys go to the focus window when it lies in the foreground
// window, otherwise to the foreground window.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetActiveWindow();
// Bit 0x8000: the key is down, as of the last key message taken from a queue.
SHORT GetKeyState(int virtualKey);

// Timers: WM_TIMER (wParam the id) comes to the window's thread after posted messages and
// paint, at most once per period however late the thread looks; a procedure given is
// called by DispatchMessageW instead of the window's.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace ce {
// Writes the layer's picture of the screen from (0, 0): every visible top-level window
// where it stands, in z-order, unscaled, on black.
bool SaveScreenPng(const std::string& hostPath);
// Frames the screen has put on the display so far (0 for the headless screen).
DWORD PresentedFrames();

// Scripts (CE_SCRIPT): one action a line, "<ms> <action> <arguments>", run in order on a
// thread of their own at GetTickCount() - startTick >= ms. A bad line is reported on
// standard error with its number and skipped. Answers the thread (CloseHandle it), or null
// when the text holds no action. The layer starts CE_SCRIPT itself when the first window
// is made, counting from the program's start. `quit` posts WM_QUIT (exit code 0) to the
// thread that called StartScript, which for CE_SCRIPT is the thread of the first window.
HANDLE StartScript(const std::string& text, DWORD startTick, const std::string& name);
}  // namespace ce

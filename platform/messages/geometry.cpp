// Where windows lie: rectangles, client areas, coordinate mapping, and where a window's
// pixels sit in its top-level window's surface.
#include <algorithm>

#include "controls/scrollbar.h"
#include "gdi/surface.h"
#include "messages/window.h"
#include "screen/screen.h"

namespace ce::messages {
namespace {

// Height added to the top inset when both WS_CAPTION bits are set.
constexpr int kCaptionHeight = 20;

// Clamped so that an inverted rectangle counts as empty.
LONG Width(const RECT& r) { return std::max<LONG>(0, r.right - r.left); }
LONG Height(const RECT& r) { return std::max<LONG>(0, r.bottom - r.top); }

// Only a child window has a parent here; for a top-level window, parent holds its owner, and this
// returns null.
std::shared_ptr<Window> ParentOf(const Window& window) {
  return window.IsChildWindow() ? FindWindowObject(window.parent) : nullptr;
}

}  // namespace

// Visible only if the window and each ancestor up the child chain have WS_VISIBLE.
bool IsVisible(const Window& window) {
  if (!(window.style & WS_VISIBLE)) return false;
  auto parent = ParentOf(window);
  return !parent || IsVisible(*parent);
}

RECT ClientInsets(DWORD style, DWORD exStyle) {
  // One pixel of frame for any border bit or a client edge. Example: WS_CAPTION gives {1, 21, 1,
  // 1}.
  const LONG frame = ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_CLIENTEDGE)) ? 1 : 0;
  const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  return {frame, frame + caption, frame, frame};
}

RECT ClientRect(const Window& window) {
  const RECT in = ClientInsets(window.style, window.exStyle);
  // Window size minus the insets, never negative: a 200x150 window with a caption gives 198x128.
  return {0, 0, std::max<LONG>(0, Width(window.rect) - in.left - in.right),
          std::max<LONG>(0, Height(window.rect) - in.top - in.bottom)};
}

// Offset within the top-level surface: a top-level window sits at (0, 0); a child sits at its rect
// plus its parent's client origin, taken recursively.
POINT WindowOrigin(const Window& window) {
  auto parent = ParentOf(window);
  if (!parent) return {0, 0};
  const POINT client = ClientOrigin(*parent);
  return {client.x + window.rect.left, client.y + window.rect.top};
}

POINT ClientOrigin(const Window& window) {
  const POINT origin = WindowOrigin(window);
  const RECT in = ClientInsets(window.style, window.exStyle);
  return {origin.x + in.left, origin.y + in.top};
}

RECT VisibleClip(const Window& window) {
  const POINT origin = WindowOrigin(window);
  // Starts with the whole window in surface coordinates and narrows it to each ancestor's client
  // area, so the part of a child lying outside its parent is cut off.
  RECT clip = gdi::Span(origin.x, origin.y, Width(window.rect), Height(window.rect));
  for (auto parent = ParentOf(window); parent; parent = ParentOf(*parent)) {
    const POINT client = ClientOrigin(*parent);
    const RECT area = ClientRect(*parent);
    clip = gdi::Intersect(clip, gdi::Span(client.x, client.y, area.right, area.bottom));
  }
  return clip;
}

std::shared_ptr<Window> TopLevelOf(const std::shared_ptr<Window>& window) {
  auto top = window;
  while (top && top->IsChildWindow()) top = FindWindowObject(top->parent);
  return top;
}

// Unlike TopLevelOf, a broken parent chain stops at the last window found instead of failing. The
// top-level rect is its position on the screen.
POINT SurfaceScreenOrigin(const Window& window) {
  const Window* top = &window;
  std::shared_ptr<Window> holder;
  while (top->IsChildWindow()) {
    holder = FindWindowObject(top->parent);
    if (!holder) break;
    top = holder.get();
  }
  return {top->rect.left, top->rect.top};
}

std::vector<ScreenWindow> VisibleTopLevelWindows() {
  std::vector<ScreenWindow> shown;
  std::lock_guard lock(WindowLock());
  for (const auto& window : TopLevelWindows()) {
    // Hidden windows, windows without a surface and windows with empty rectangles are left out.
    if (!(window->style & WS_VISIBLE) || !window->surface || gdi::IsEmpty(window->rect)) continue;
    const bool owned = window->parent != nullptr;
    // An owned window without WS_DLGFRAME is flagged; the big icon (index 1) is preferred, with
    // the small one as fallback.
    shown.push_back({window->handle, window->rect, window->surface, (window->exStyle & WS_EX_TOPMOST) != 0,
                     window->parent, owned && !(window->style & WS_DLGFRAME),
                     window->icons[1] ? window->icons[1] : window->icons[0], window->instance});
  }
  return shown;
}

}  // namespace ce::messages

using ce::messages::FindWindowObject;
using ce::messages::WindowLock;

namespace {

// The screen as the desktop window's rectangle.
RECT ScreenRect() {
  const SIZE size = ce::screen::Current().Size();
  return {0, 0, size.cx, size.cy};
}

std::shared_ptr<ce::messages::Window> Find(HWND handle) {
  auto window = FindWindowObject(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// The screen position of the window's client origin.
POINT ClientScreenOrigin(const ce::messages::Window& window) {
  const POINT surface = ce::messages::SurfaceScreenOrigin(window);
  const POINT client = ce::messages::ClientOrigin(window);
  return {surface.x + client.x, surface.y + client.y};
}

}  // namespace

HWND GetDesktopWindow() { return ce::messages::DesktopHandle(); }

int GetSystemMetrics(int index) {
  // Only the screen size and the scroll bar thickness are answered; any other index gives 0.
  const RECT screen = ScreenRect();
  switch (index) {
    case SM_CXSCREEN:
      return screen.right;
    case SM_CYSCREEN:
      return screen.bottom;
    case SM_CXVSCROLL:
      return ce::controls::ScrollBar::kThickness;
    default:
      return 0;
  }
}

namespace {

// Writes the rectangle that `of` takes from the window, under the window lock; the desktop's
// rectangles are the screen's.
template <class Of>
BOOL RectOf(HWND handle, LPRECT rect, Of of) {
  if (!rect) return FALSE;
  // The desktop answers the screen rectangle both as its window rectangle and as its client
  // rectangle.
  if (handle == GetDesktopWindow()) {
    *rect = ScreenRect();
    return TRUE;
  }
  auto window = Find(handle);
  if (!window) return FALSE;
  std::lock_guard lock(WindowLock());
  *rect = of(*window);
  return TRUE;
}

}  // namespace

BOOL GetWindowRect(HWND handle, LPRECT rect) {
  return RectOf(handle, rect, [](const ce::messages::Window& window) {
    const POINT surface = ce::messages::SurfaceScreenOrigin(window);
    const POINT origin = ce::messages::WindowOrigin(window);
    // Screen position is the surface's screen origin plus the window's offset in it; the sums are
    // widened to 64 bits before Span.
    return ce::gdi::Span(0LL + surface.x + origin.x, 0LL + surface.y + origin.y, window.rect.right - window.rect.left,
                         window.rect.bottom - window.rect.top);
  });
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
  return RectOf(handle, rect, [](const ce::messages::Window& window) { return ce::messages::ClientRect(window); });
}

namespace {

// Moves the point by the window's client origin: into screen coordinates for a sign of 1,
// out of them for -1.
BOOL ShiftByClientOrigin(HWND handle, LPPOINT point, int sign) {
  if (!point) return FALSE;
  // Desktop client coordinates are screen coordinates, so the point stays as it is.
  if (handle == GetDesktopWindow()) return TRUE;
  auto window = Find(handle);
  if (!window) return FALSE;
  std::lock_guard lock(WindowLock());
  const POINT origin = ClientScreenOrigin(*window);
  *point = {ce::gdi::Coordinate(0LL + point->x + sign * origin.x), ce::gdi::Coordinate(0LL + point->y + sign * origin.y)};
  return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND handle, LPPOINT point) { return ShiftByClientOrigin(handle, point, 1); }

BOOL ScreenToClient(HWND handle, LPPOINT point) { return ShiftByClientOrigin(handle, point, -1); }

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  const RECT in = ce::messages::ClientInsets(style, exStyle);
  *rect = {rect->left - in.left, rect->top - in.top, rect->right + in.right, rect->bottom + in.bottom};
  return TRUE;
}

BOOL IsWindowVisible(HWND handle) {
  auto window = FindWindowObject(handle);
  if (!window) return FALSE;
  std::lock_guard lock(WindowLock());
  // Hidden if any ancestor in the child chain is hidden.
  return ce::messages::IsVisible(*window) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
  auto window = FindWindowObject(handle);
  if (!window) return FALSE;
  std::lock_guard lock(WindowLock());
  // Looks only at the window's own bit; a disabled parent is not considered.
  return (window->style & WS_DISABLED) ? FALSE : TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
  auto window = Find(handle);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard lock(WindowLock());
    wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable)
      window->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
      window->style |= WS_DISABLED;
  }
  // State unchanged: returns the previous state without sending WM_ENABLE.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (!enable) {
    // A disabled window keeps neither the pen nor the keyboard.
    if (GetCapture() == handle) ReleaseCapture();
    if (GetFocus() == handle) SetFocus(nullptr);
  }
  // Sent after the lock is released and after capture and focus have been dropped.
  SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // TRUE means the window was disabled before the call.
  return wasDisabled ? TRUE : FALSE;
}

// Moving, sizing, showing, hiding and restacking windows. Every change ends with
// WM_WINDOWPOSCHANGED to the window; showing and hiding begin with WM_SHOWWINDOW.
#include <algorithm>

#include "gdi/gdi.h"
#include "messages/window.h"
#include "screen/screen.h"

namespace ce::messages {
namespace {

// Sizes passed to Apply are clamped to 0..kMaxSide, so a width of 5000 becomes 4096 and a width of
// -3 becomes 0.
constexpr LONG kMaxSide = 4096;  // no window is larger than this many pixels a side

bool IsTopmost(const Window& window) { return (window.exStyle & WS_EX_TOPMOST) != 0; }

// Window lock held. Index of the first topmost window: the bottom of the topmost band.
size_t BandBoundary(const std::vector<std::shared_ptr<Window>>& list) {
  // The list runs bottom first, so the first topmost window found is the lowest one in the topmost
  // band; with none, the boundary is list.size().
  auto first = std::find_if(list.begin(), list.end(), [](const auto& w) { return IsTopmost(*w); });
  return static_cast<size_t>(first - list.begin());
}

// Window lock held. Puts `window` into `list` just below `after` (HWND_TOP and friends: at
// the top of its band), keeping the topmost band above the rest.
void Place(std::vector<std::shared_ptr<Window>>& list, const std::shared_ptr<Window>& window, HWND after) {
  // Restack erases the window before calling here, so the boundary is counted without it.
  const size_t boundary = BandBoundary(list);
  // Example with [A, B, T], where only T is topmost: the boundary is 2, so a plain window lands at
  // index 2, giving [A, B, W, T], and a topmost one lands at the end.
  size_t at = IsTopmost(*window) ? list.size() : boundary;
  if (after == HWND_BOTTOM) {
    at = IsTopmost(*window) ? boundary : 0;
  } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    // An `after` handle that is not in the list leaves the band-top default in place.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w->handle == after; });
    if (found != list.end()) {
      at = static_cast<size_t>(found - list.begin());
      // Inserting at `after`'s index puts the window just below it; the clamp keeps a plain window
      // out of the topmost band and a topmost one out of the band below.
      at = IsTopmost(*window) ? std::max(at, boundary) : std::min(at, boundary);
    }
  }
  list.insert(list.begin() + static_cast<ptrdiff_t>(at), window);
}

// Window lock held. A top-level window's surface follows its size, keeping what it held.
void ResizeSurface(Window& window) {
  const LONG width = window.rect.right - window.rect.left, height = window.rect.bottom - window.rect.top;
  // If the new surface cannot be made, the window keeps its old surface at the old size.
  auto resized = gdi::Surface::Create(width, height);
  if (!resized) return;
  std::lock_guard drawing(gdi::DrawingLock());
  if (window.surface) {
    // Only the overlap of the old and new bounds is copied, so growing leaves the new edges as the
    // fresh surface made them, and shrinking drops the cut-off part.
    const RECT kept = gdi::Intersect(resized->Bounds(), window.surface->Bounds());
    gdi::RasterOp(*resized, kept, window.surface.get(), POINT{0, 0}, 0, 0xCC);
  }
  // The whole surface is marked dirty, not just the copied part, since every pixel sits in a new
  // buffer.
  resized->MarkDirty(resized->Bounds());
  window.surface = std::move(resized);
}

// Records what one Apply call altered; `before` is the old rectangle, used to repaint the parent
// area a child used to cover.
struct Change {
  bool moved = false;
  bool sized = false;
  bool restacked = false;
  bool shown = false;
  bool hidden = false;
  RECT before{};
};

}  // namespace

bool Restack(const std::shared_ptr<Window>& window, HWND after, bool alone) {
  if (window->IsChildWindow()) {
    // For a child, siblings are its parent's children handles, bottom first; the end is the top,
    // and HWND_BOTTOM means the front.
    auto parent = FindWindowObject(window->parent);
    if (!parent) return false;
    auto& siblings = parent->children;
    const auto before = siblings;
    std::erase(siblings, window->handle);
    auto at = siblings.end();
    if (after == HWND_BOTTOM) {
      at = siblings.begin();
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
      if (auto found = std::find(siblings.begin(), siblings.end(), after); found != siblings.end()) at = found;
    }
    siblings.insert(at, window->handle);
    // Compared with a copy taken before the change, so restacking to the same place answers false.
    return siblings != before;
  }
  auto& list = TopLevelWindows();
  const auto before = list;
  const DWORD exBefore = window->exStyle;
  // The topmost bit is set before Place so that Place puts the window in the right band.
  if (after == HWND_TOPMOST) window->exStyle |= WS_EX_TOPMOST;
  if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) window->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
  std::erase(list, window);
  Place(list, window, after);
  if (!alone) {
    // Owned windows stay above their owner, in their own order, in its band.
    std::vector<std::shared_ptr<Window>> owned;
    // For a top-level window, `parent` holds the owner, so this collects the windows it owns,
    // keeping their stacking order.
    for (const auto& w : list)
      if (w->parent == window->handle) owned.push_back(w);
    for (const auto& w : owned) {
      std::erase(list, w);
      // Owned windows take on the owner's topmost bit, so they stay in its band.
      w->exStyle = (w->exStyle & ~static_cast<DWORD>(WS_EX_TOPMOST)) | (window->exStyle & WS_EX_TOPMOST);
    }
    // The window was inserted just above, so find cannot return end(), and the owned windows go
    // directly above it.
    auto at = std::find(list.begin(), list.end(), window) + 1;
    list.insert(at, owned.begin(), owned.end());
  }
  // Also true when only the topmost bit changed, even if the position stayed the same.
  return list != before || window->exStyle != exBefore;
}

// Applies a placement; answers what changed. `activate`: the window becomes the foreground
// window (raised to the top of its band when `raise`).
static bool Apply(const std::shared_ptr<Window>& window, HWND after, int x, int y, int cx, int cy, UINT flags,
                  bool raiseOnActivate) {
  Change change;
  WINDOWPOS pos{window->handle, after, 0, 0, 0, 0, flags};
  {
    std::lock_guard lock(WindowLock());
    change.before = window->rect;
    RECT r = window->rect;
    // SWP_NOMOVE keeps the old corner; otherwise the old width and height move to (x, y).
    if (!(flags & SWP_NOMOVE)) r = gdi::Span(x, y, r.right - r.left, r.bottom - r.top);
    if (!(flags & SWP_NOSIZE)) {
      // Widening to long long keeps left plus width from overflowing LONG before gdi::Coordinate.
      r.right = gdi::Coordinate(0LL + r.left + std::clamp<LONG>(cx, 0, kMaxSide));
      r.bottom = gdi::Coordinate(0LL + r.top + std::clamp<LONG>(cy, 0, kMaxSide));
    }
    change.moved = r.left != change.before.left || r.top != change.before.top;
    change.sized = r.right - r.left != change.before.right - change.before.left ||
                   r.bottom - r.top != change.before.bottom - change.before.top;
    window->rect = r;
    if (change.sized && !window->IsChildWindow()) ResizeSurface(*window);
    // Moving a top-level window leaves its surface coordinates as they were, so only a resize, or
    // a child's move, shifts where its DCs draw.
    if (change.sized || (change.moved && window->IsChildWindow())) RetargetDCs(*window, false);
    if (!(flags & SWP_NOZORDER)) change.restacked = Restack(window, after, (flags & SWP_NOOWNERZORDER) != 0);
    if ((flags & SWP_SHOWWINDOW) && !(window->style & WS_VISIBLE)) {
      window->style |= WS_VISIBLE;
      change.shown = true;
    }
    if ((flags & SWP_HIDEWINDOW) && (window->style & WS_VISIBLE)) {
      window->style &= ~static_cast<DWORD>(WS_VISIBLE);
      change.hidden = true;
    }
    pos.x = r.left;
    pos.y = r.top;
    pos.cx = r.right - r.left;
    pos.cy = r.bottom - r.top;
    // The message reports only what really changed: a requested move that lands on the same spot
    // is sent with SWP_NOMOVE.
    if (!change.moved) pos.flags |= SWP_NOMOVE;
    if (!change.sized) pos.flags |= SWP_NOSIZE;
    if (!change.restacked) pos.flags |= SWP_NOZORDER;
  }
  // Everything below runs without the window lock, because DrawNonClient, Invalidate and Activate
  // take it, and nothing may send while it is held.
  const HWND handle = window->handle;
  if (change.sized || change.shown) DrawNonClient(*window);
  if (change.sized || change.shown || (change.moved && window->IsChildWindow())) Invalidate(window, nullptr, true);
  if (window->IsChildWindow() && (change.moved || change.sized || change.hidden)) {
    // What the child covered before shows its parent again.
    if (auto parent = FindWindowObject(window->parent)) Invalidate(parent, &change.before, true);
  }
  if (change.hidden) ForgetInputState(handle);
  if (!(flags & SWP_NOACTIVATE) && (change.shown || change.restacked)) Activate(window, raiseOnActivate);
  if (!window->IsChildWindow()) screen::Current().WindowsChanged();
  SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Always answers true.
  return true;
}

}  // namespace ce::messages

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Passes raise = false, so activation from here leaves the z-order as Restack set it.
  return ce::messages::Apply(window, insertAfter, x, y, cx, cy, flags, false) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
  // The repaint argument is ignored; the stacking order and the active window stay as they are.
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND handle, int command) {
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasVisible;
  {
    std::lock_guard lock(ce::messages::WindowLock());
    // Visibility is read under the lock, and the lock is let go before WM_SHOWWINDOW is sent.
    wasVisible = (window->style & WS_VISIBLE) != 0;
  }
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  if (command == SW_HIDE) {
    // Answers whether the window was visible before: TRUE after hiding, FALSE after newly showing.
    if (!wasVisible) return FALSE;
    SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
    ce::messages::Apply(window, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW | SWP_NOACTIVATE, false);
    return TRUE;
  }
  const bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
  if (wasVisible) {
    // A window that is already visible is only activated and raised; it gets no WM_SHOWWINDOW and
    // no WM_WINDOWPOSCHANGED.
    if (activate) ce::messages::Activate(window, true);
    return TRUE;
  }
  SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
  // Shows with raise = true, so an activated window also goes to the top of its band.
  ce::messages::Apply(window, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE), true);
  return FALSE;
}

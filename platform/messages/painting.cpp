// Invalid regions, WM_PAINT, and the DCs that draw on a window's pixels. A window's DC draws
// straight into its top-level window's surface, clipped to the window and its ancestors'
// client areas; the screen shows what changed.
#include <algorithm>

#include "gdi/gdi.h"
#include "messages/window.h"

namespace ce::messages {
namespace {

RECT Union(const RECT& a, const RECT& b) {
  if (gdi::IsEmpty(a)) return b;
  if (gdi::IsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, LONG dx, LONG dy) {
  return gdi::Span(0LL + r.left + dx, 0LL + r.top + dy, 0LL + r.right - r.left, 0LL + r.bottom - r.top);
}

// Window lock held. The client area in surface pixels, cut to what the window may reach.
RECT ClientClip(const Window& window) {
  const POINT origin = ClientOrigin(window);
  const RECT client = ClientRect(window);
  return gdi::Intersect(VisibleClip(window), gdi::Span(origin.x, origin.y, client.right, client.bottom));
}

std::shared_ptr<gdi::Surface> SurfaceOf(const std::shared_ptr<Window>& window) {
  auto top = TopLevelOf(window);
  return top ? top->surface : nullptr;
}

// Window lock held. Where a handed-out DC of the window draws now.
void Aim(const Window& window, const std::shared_ptr<gdi::Surface>& surface, const Window::HandedDC& handed) {
  switch (handed.kind) {
    case Window::HandedDC::Kind::kWindow:
      gdi::SetSurfaceView(handed.dc, surface, WindowOrigin(window), VisibleClip(window));
      return;
    case Window::HandedDC::Kind::kClient:
      gdi::SetSurfaceView(handed.dc, surface, ClientOrigin(window), ClientClip(window));
      return;
    case Window::HandedDC::Kind::kPaint: {
      const POINT origin = ClientOrigin(window);
      const RECT limit = Offset(handed.paint, origin.x, origin.y);
      gdi::SetSurfaceView(handed.dc, surface, origin, gdi::Intersect(ClientClip(window), limit));
      return;
    }
  }
}

// Window lock held. Makes a DC of the given kind and remembers it with the window.
HDC HandOut(const std::shared_ptr<Window>& window, Window::HandedDC::Kind kind, const RECT& paint) {
  auto surface = SurfaceOf(window);
  if (!surface) return nullptr;
  HDC dc = gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, 0, 0});
  if (!dc) return nullptr;
  const Window::HandedDC handed{dc, kind, paint};
  Aim(*window, surface, handed);
  window->dcs.push_back(handed);
  return dc;
}

void Add(Window& window, const RECT& area, bool erase, std::vector<DWORD>& threads);

// Window lock held. Adds the part of `area` (its parent's client coordinates) that falls on
// the child window. A part that lies on its frame alone still marks the client pixels beside
// it, as painting redraws the whole frame.
void AddToChild(Window& child, const RECT& area, bool erase, std::vector<DWORD>& threads) {
  const RECT on = gdi::Intersect(area, child.rect);
  if (gdi::IsEmpty(on)) return;
  const RECT in = ClientInsets(child.style, child.exStyle);
  RECT r = Offset(on, -(child.rect.left + in.left), -(child.rect.top + in.top));
  if (gdi::IsEmpty(gdi::Intersect(r, ClientRect(child))))
    r = {r.left - in.left, r.top - in.top, r.right + in.right, r.bottom + in.bottom};
  Add(child, r, erase, threads);
}

// Window lock held. Adds `area` (client coordinates) to the window's update region and to
// those of its child windows beneath it; notes the threads to wake.
void Add(Window& window, const RECT& area, bool erase, std::vector<DWORD>& threads) {
  const RECT r = gdi::Intersect(area, ClientRect(window));
  if (gdi::IsEmpty(r)) return;
  window.update = Union(window.update, r);
  window.erase = window.erase || erase;
  if (std::find(threads.begin(), threads.end(), window.thread) == threads.end()) threads.push_back(window.thread);
  for (HWND handle : window.children) {
    auto child = FindWindowObject(handle);
    if (child && child->IsChildWindow()) AddToChild(*child, r, erase, threads);
  }
}

// Window lock held. Drawing of the window on `drawn` (surface pixels) also lands on the
// visible windows stacked above it, and above each of its ancestors, where they overlap it:
// those parts are marked for repainting, with their background, so that they paint after it
// and stay on top.
void AddAbove(const std::shared_ptr<Window>& window, const RECT& drawn, std::vector<DWORD>& threads) {
  if (gdi::IsEmpty(drawn)) return;
  for (auto current = window; current->IsChildWindow();) {
    auto parent = FindWindowObject(current->parent);
    if (!parent) return;
    const POINT client = ClientOrigin(*parent);
    const RECT area = Offset(drawn, -client.x, -client.y);
    const auto& siblings = parent->children;
    auto above = std::find(siblings.begin(), siblings.end(), current->handle);
    if (above != siblings.end()) ++above;
    for (; above != siblings.end(); ++above) {
      auto sibling = FindWindowObject(*above);
      if (sibling && sibling->IsChildWindow() && (sibling->style & WS_VISIBLE)) AddToChild(*sibling, area, true, threads);
    }
    current = parent;
  }
}

// Window lock held. Depth first, parents before their children, lowest child first.
HWND FirstToPaint(const Window& window, DWORD thread) {
  if (!(window.style & WS_VISIBLE)) return nullptr;
  if (window.thread == thread && !gdi::IsEmpty(window.update)) return window.handle;
  for (HWND handle : window.children) {
    auto child = FindWindowObject(handle);
    if (!child || !child->IsChildWindow()) continue;
    if (HWND found = FirstToPaint(*child, thread)) return found;
  }
  return nullptr;
}

std::shared_ptr<Window> Find(HWND handle) {
  auto window = FindWindowObject(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Takes the DC out of the window's list and deletes it; false when the window never
// handed it out.
bool TakeBack(Window& window, HDC dc) {
  {
    std::lock_guard lock(WindowLock());
    auto& dcs = window.dcs;
    auto found = std::find_if(dcs.begin(), dcs.end(), [&](const auto& handed) { return handed.dc == dc; });
    if (found == dcs.end()) return false;
    dcs.erase(found);
  }
  DeleteDC(dc);
  return true;
}

}  // namespace

void RetargetDCs(const Window& window, bool release) {
  if (release) {
    for (const auto& handed : window.dcs) DeleteDC(handed.dc);
    return;
  }
  auto self = FindWindowObject(window.handle);
  if (!self) return;
  auto surface = SurfaceOf(self);
  if (surface)
    for (const auto& handed : window.dcs) Aim(window, surface, handed);
  for (HWND handle : window.children) {
    auto child = FindWindowObject(handle);
    if (child && child->IsChildWindow()) RetargetDCs(*child, false);
  }
}

void RepaintAbove(const std::shared_ptr<Window>& window, const RECT& drawn) {
  if (gdi::IsEmpty(drawn)) return;
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(WindowLock());
    if (IsVisible(*window)) AddAbove(window, drawn, threads);
  }
  for (DWORD thread : threads) WakeThread(thread);
}

void Invalidate(const std::shared_ptr<Window>& window, const RECT* area, bool erase) {
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(WindowLock());
    const RECT r = gdi::Intersect(area ? *area : ClientRect(*window), ClientRect(*window));
    Add(*window, r, erase, threads);
    if (!gdi::IsEmpty(r) && IsVisible(*window)) {
      // Painting redraws the frame too, so a framed window may reach all of its rectangle.
      const RECT in = ClientInsets(window->style, window->exStyle);
      const bool framed = in.left || in.top || in.right || in.bottom;
      const POINT origin = ClientOrigin(*window);
      const RECT reach = framed ? VisibleClip(*window) : gdi::Intersect(Offset(r, origin.x, origin.y), VisibleClip(*window));
      AddAbove(window, reach, threads);
    }
  }
  for (DWORD thread : threads) WakeThread(thread);
}

HWND FindWindowToPaint(DWORD thread, HWND within) {
  std::lock_guard lock(WindowLock());
  if (within) {
    auto window = FindWindowObject(within);
    return window && IsVisible(*window) ? FirstToPaint(*window, thread) : nullptr;
  }
  const auto& windows = TopLevelWindows();
  for (auto window = windows.rbegin(); window != windows.rend(); ++window)
    if (HWND found = FirstToPaint(**window, thread)) return found;
  return nullptr;
}

}  // namespace ce::messages

using ce::messages::Window;
using ce::messages::WindowLock;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
  if (!handle) {
    std::vector<std::shared_ptr<Window>> windows;
    {
      std::lock_guard lock(WindowLock());
      windows = ce::messages::TopLevelWindows();
    }
    for (const auto& window : windows) ce::messages::Invalidate(window, nullptr, erase != FALSE);
    return TRUE;
  }
  auto window = ce::messages::Find(handle);
  if (!window) return FALSE;
  ce::messages::Invalidate(window, rect, erase != FALSE);
  return TRUE;
}

// The update region is one rectangle: a validated band across its whole width or height
// shrinks it, a validated rectangle covering it empties it, anything else leaves it.
BOOL ValidateRect(HWND handle, const RECT* rect) {
  auto window = ce::messages::Find(handle);
  if (!window) return FALSE;
  std::lock_guard lock(WindowLock());
  RECT& update = window->update;
  if (!rect) {
    update = RECT{0, 0, 0, 0};
    return TRUE;
  }
  const RECT v = ce::gdi::Intersect(*rect, update);
  if (ce::gdi::IsEmpty(v)) return TRUE;
  const bool fullWidth = v.left == update.left && v.right == update.right;
  const bool fullHeight = v.top == update.top && v.bottom == update.bottom;
  if (fullWidth && fullHeight) {
    update = RECT{0, 0, 0, 0};
  } else if (fullWidth && v.top == update.top) {
    update.top = v.bottom;
  } else if (fullWidth && v.bottom == update.bottom) {
    update.bottom = v.top;
  } else if (fullHeight && v.left == update.left) {
    update.left = v.right;
  } else if (fullHeight && v.right == update.right) {
    update.right = v.left;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL erase) {
  auto window = ce::messages::Find(handle);
  if (!window) return FALSE;
  RECT update;
  bool wantsErase;
  {
    std::lock_guard lock(WindowLock());
    update = window->update;
    wantsErase = window->erase && erase && !ce::gdi::IsEmpty(update);
    if (wantsErase) window->erase = false;
  }
  if (rect) *rect = ce::gdi::IsEmpty(update) ? RECT{0, 0, 0, 0} : update;
  if (wantsErase) {
    HDC dc;
    {
      std::lock_guard lock(WindowLock());
      dc = ce::messages::HandOut(window, Window::HandedDC::Kind::kPaint, update);
    }
    if (dc) {
      SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ce::messages::TakeBack(*window, dc);
    }
  }
  return ce::gdi::IsEmpty(update) ? FALSE : TRUE;
}

namespace {

// Sends WM_PAINT to the window when it is visible and invalid, then to its child windows,
// lowest first.
void PaintTree(HWND handle) {
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) return;
  bool invalid;
  std::vector<HWND> children;
  {
    std::lock_guard lock(WindowLock());
    invalid = ce::messages::IsVisible(*window) && !ce::gdi::IsEmpty(window->update);
    children = window->children;
  }
  if (invalid) SendMessageW(handle, WM_PAINT, 0, 0);
  for (HWND child : children)
    if (GetParent(child) == handle && (GetWindowLongW(child, GWL_STYLE) & WS_CHILD)) PaintTree(child);
}

// The child windows stacked above the window and above each of its ancestors, nearest
// level first, lowest first within a level.
std::vector<HWND> WindowsAbove(const std::shared_ptr<Window>& window) {
  std::vector<HWND> above;
  std::lock_guard lock(WindowLock());
  for (auto current = window; current->IsChildWindow();) {
    auto parent = ce::messages::FindWindowObject(current->parent);
    if (!parent) break;
    const auto& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), current->handle);
    if (at != siblings.end()) above.insert(above.end(), at + 1, siblings.end());
    current = parent;
  }
  return above;
}

}  // namespace

// The windows above paint after it, as its painting may have covered them.
BOOL UpdateWindow(HWND handle) {
  auto window = ce::messages::Find(handle);
  if (!window) return FALSE;
  PaintTree(handle);
  for (HWND above : WindowsAbove(window))
    if (GetWindowLongW(above, GWL_STYLE) & WS_CHILD) PaintTree(above);
  return TRUE;
}

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
  auto window = ce::messages::Find(handle);
  if (!window || !paint) return nullptr;
  RECT update;
  bool erase;
  HDC dc;
  {
    std::lock_guard lock(WindowLock());
    update = window->update;
    erase = window->erase;
    window->update = RECT{0, 0, 0, 0};
    window->erase = false;
    dc = ce::messages::HandOut(window, Window::HandedDC::Kind::kPaint, update);
  }
  if (!dc) return nullptr;
  // The parent's painting may have covered a child's frame.
  ce::messages::DrawNonClient(*window);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = ce::gdi::IsEmpty(update) ? RECT{0, 0, 0, 0} : update;
  paint->fErase = erase ? (SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE)
                        : FALSE;
  return dc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  auto window = ce::messages::Find(handle);
  if (!window || !paint) return FALSE;
  return ce::messages::TakeBack(*window, paint->hdc) ? TRUE : FALSE;
}

// A null window stands for the screen: a DC good for measuring and for making compatible
// DCs, released again with ReleaseDC(null, dc).
HDC GetDC(HWND handle) {
  if (!handle) return CreateCompatibleDC(nullptr);
  auto window = ce::messages::Find(handle);
  if (!window) return nullptr;
  std::lock_guard lock(WindowLock());
  return ce::messages::HandOut(window, Window::HandedDC::Kind::kClient, RECT{});
}

HDC GetWindowDC(HWND handle) {
  if (!handle) return CreateCompatibleDC(nullptr);
  auto window = ce::messages::Find(handle);
  if (!window) return nullptr;
  std::lock_guard lock(WindowLock());
  return ce::messages::HandOut(window, Window::HandedDC::Kind::kWindow, RECT{});
}

int ReleaseDC(HWND handle, HDC dc) {
  if (!handle) return DeleteDC(dc);
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) return 0;
  const RECT drawn = ce::gdi::DrawnArea(dc);
  if (!ce::messages::TakeBack(*window, dc)) return 0;
  ce::messages::RepaintAbove(window, drawn);
  return 1;
}

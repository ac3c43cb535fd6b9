// Pen and keyboard input from the screen or a script, in screen coordinates, turned into
// messages for the window under the pen (or holding the capture) and the window with the
// keyboard. Clicks on the layer's caption bar are handled here.
#include <cstdlib>
#include <mutex>

#include "messages/window.h"

namespace ce::messages {
namespace {

constexpr DWORD kDoubleTapTime = 500;  // ms between the taps of a double tap
constexpr LONG kDoubleTapDistance = 4;  // pixels either way

struct PenState {
  bool down = false;
  // A press on a caption button, acted on when the pen lifts on the same button.
  HWND captionWindow = nullptr;
  Part captionPart = Part::kNone;
  // The last press that could start a double tap.
  HWND lastWindow = nullptr;
  DWORD lastTime = 0;
  POINT lastPoint{};
};

std::mutex& InputLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
PenState& Pen() {
  static PenState pen;
  return pen;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Window lock held. Whether the window and its top-level window take input.
bool TakesInput(const std::shared_ptr<Window>& window) {
  if (window->style & WS_DISABLED) return false;
  auto top = TopLevelOf(window);
  return top && !(top->style & WS_DISABLED);
}

LPARAM PointParam(POINT p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x)), static_cast<WORD>(static_cast<SHORT>(p.y)));
}

// The screen point in the window's client coordinates.
POINT ToClient(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return screen;
}

bool WantsDoubleTaps(HWND handle) {
  auto window = FindWindowObject(handle);
  return window && (window->windowClass->info.style & CS_DBLCLKS);
}

// The window that gets a pen message at this point: the capture, else the enabled window
// whose client area lies under the pen.
HWND PenTarget(POINT screen) {
  if (HWND capture = GetCapture()) return capture;
  Hit hit = HitTest(screen);
  if (!hit.window || hit.part != Part::kClient) return nullptr;
  std::lock_guard lock(WindowLock());
  return TakesInput(hit.window) ? hit.window->handle : nullptr;
}

}  // namespace

Hit HitTest(POINT screen) {
  std::lock_guard lock(WindowLock());
  const auto& windows = TopLevelWindows();
  for (auto top = windows.rbegin(); top != windows.rend(); ++top) {
    const auto& w = *top;
    if (!(w->style & WS_VISIBLE) || !Contains(w->rect, screen)) continue;
    const POINT surface{screen.x - w->rect.left, screen.y - w->rect.top};
    std::shared_ptr<Window> current = w;
    for (;;) {
      const POINT origin = WindowOrigin(*current);
      const Part part = CaptionPart(*current, POINT{surface.x - origin.x, surface.y - origin.y});
      if (part != Part::kClient) return {current, part};
      // The highest visible child under the point, if any.
      std::shared_ptr<Window> below;
      const POINT client = ClientOrigin(*current);
      const POINT inClient{surface.x - client.x, surface.y - client.y};
      for (auto h = current->children.rbegin(); h != current->children.rend() && !below; ++h) {
        auto child = FindWindowObject(*h);
        if (child && child->IsChildWindow() && (child->style & WS_VISIBLE) && Contains(child->rect, inClient))
          below = child;
      }
      if (!below) return {current, Part::kClient};
      current = below;
    }
  }
  return {};
}

HWND KeyTarget() {
  HWND focus = GetFocus(), foreground = GetForegroundWindow();
  std::lock_guard lock(WindowLock());
  auto focused = FindWindowObject(focus);
  auto top = focused ? TopLevelOf(focused) : nullptr;
  std::shared_ptr<Window> target;
  if (top && (!foreground || top->handle == foreground)) {
    target = focused;
  } else if (foreground) {
    target = FindWindowObject(foreground);
  } else {
    const auto& windows = TopLevelWindows();
    for (auto w = windows.rbegin(); w != windows.rend() && !target; ++w)
      if ((*w)->style & WS_VISIBLE) target = *w;
  }
  return target && TakesInput(target) ? target->handle : nullptr;
}

void PenDown(POINT screen) {
  std::lock_guard input(InputLock());
  PenState& pen = Pen();
  HWND target = GetCapture();
  if (!target) {
    Hit hit = HitTest(screen);
    if (!hit.window) return;
    {
      std::lock_guard lock(WindowLock());
      if (!TakesInput(hit.window)) return;
    }
    Activate(hit.window, true);
    if (hit.part == Part::kCloseBox || hit.part == Part::kOkButton) {
      pen.captionWindow = hit.window->handle;
      pen.captionPart = hit.part;
      return;
    }
    if (hit.part != Part::kClient) return;
    target = hit.window->handle;
  }
  const POINT client = ToClient(target, screen);
  UINT message = WM_LBUTTONDOWN;
  const DWORD now = GetTickCount();
  if (WantsDoubleTaps(target) && pen.lastWindow == target && now - pen.lastTime <= kDoubleTapTime &&
      std::abs(screen.x - pen.lastPoint.x) <= kDoubleTapDistance &&
      std::abs(screen.y - pen.lastPoint.y) <= kDoubleTapDistance) {
    message = WM_LBUTTONDBLCLK;
    pen.lastWindow = nullptr;  // a third tap starts anew
  } else {
    pen.lastWindow = target;
    pen.lastTime = now;
    pen.lastPoint = screen;
  }
  pen.down = true;
  PostInput(target, message, MK_LBUTTON, PointParam(client));
}

void PenMove(POINT screen) {
  std::lock_guard input(InputLock());
  const PenState& pen = Pen();
  if (pen.captionWindow) return;
  if (HWND target = PenTarget(screen))
    PostInput(target, WM_MOUSEMOVE, pen.down ? MK_LBUTTON : 0, PointParam(ToClient(target, screen)));
}

void PenUp(POINT screen) {
  std::lock_guard input(InputLock());
  PenState& pen = Pen();
  pen.down = false;
  if (pen.captionWindow) {
    const Hit hit = HitTest(screen);
    const HWND window = pen.captionWindow;
    const Part part = pen.captionPart;
    pen.captionWindow = nullptr;
    pen.captionPart = Part::kNone;
    if (!hit.window || hit.window->handle != window || hit.part != part) return;
    if (part == Part::kCloseBox)
      PostMessageW(window, WM_CLOSE, 0, 0);
    else
      PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return;
  }
  if (HWND target = PenTarget(screen)) PostInput(target, WM_LBUTTONUP, 0, PointParam(ToClient(target, screen)));
}

void WheelInput(POINT screen, int delta) {
  std::lock_guard input(InputLock());
  if (HWND target = PenTarget(screen)) {
    const WPARAM keys = Pen().down ? MK_LBUTTON : 0;
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(delta))), PointParam(screen));
  }
}

void KeyInput(UINT virtualKey, bool down, char16_t character) {
  std::lock_guard input(InputLock());
  HWND target = KeyTarget();
  if (!target) return;
  // Repeat count 1; a key going up has the previous-state and transition bits set.
  const LPARAM flags = down ? 1 : static_cast<LPARAM>(0xC0000001u);
  PostInput(target, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, flags);
  if (down && character) PostInput(target, WM_CHAR, character, 1);
}

void CharInput(char16_t character) {
  std::lock_guard input(InputLock());
  if (HWND target = KeyTarget()) PostInput(target, WM_CHAR, character, 1);
}

}  // namespace ce::messages

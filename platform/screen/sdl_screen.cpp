// The SDL screen. One thread of its own owns SDL: it opens the display when the first
// top-level window is shown (or the screen size is asked for), keeps one borderless host
// window per visible top-level window in step with it, turns host input into pen, wheel and
// key input, and at most once a frame copies the changed part of each window's pixels to
// its host window, scaled by a whole factor.
//
// To the desktop a window of its own is an application window with the program's icon and
// title; an owned window with a dialog frame (a dialog, a message box) stays above its
// owner; an owned window without one (a drop-down) is placed exactly and never framed.
// Pen places are read against where the display server put each host window, which a
// window manager may have shifted from where it was asked to go.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ce/text.h"
#include "core/environment.h"
#include "gdi/gdi.h"
#include "messages/window.h"
#include "resources/icons.h"
#include "screen/screen.h"

// Last: Xlib's names (None, Status, Bool ...) are macros.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ce::screen {
namespace {

constexpr Uint32 kFrameMs = 16;
constexpr int kMaxScale = 8;

// CE_SCALE when it is a whole number from 1 to 8, else the largest factor at which a
// 640 × 480 screen still fits the display.
int ChooseScale(int displayWidth, int displayHeight) {
  if (const char* setting = Setting("CE_SCALE")) {
    char* end = nullptr;
    const long scale = std::strtol(setting, &end, 10);
    if (end != setting && *end == '\0' && scale >= 1 && scale <= kMaxScale) return static_cast<int>(scale);
  }
  return std::clamp(std::min(displayWidth / 640, displayHeight / 480), 1, kMaxScale);
}

UINT VirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// Keys whose character comes with the key itself: text input brings the printable ones.
char16_t ControlCharacter(UINT virtualKey) {
  switch (virtualKey) {
    case VK_RETURN: return u'\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return u'\t';
    case VK_BACK: return 0x08;
    default: return 0;
  }
}

struct Host {
  SDL_Window* window = nullptr;
  SDL_Surface* staging = nullptr;  // the window's pixels, unscaled, in the host's format
  std::shared_ptr<gdi::Surface> surface;
  RECT rect{};
  SDL_Point asked{};  // where the host window was last asked to stand, in host pixels
  bool topmost = false;
  bool full = true;  // the whole window must be copied at the next frame
  std::string title;
  HICON icon = nullptr;
  bool iconShown = false;
};

// The caption as the desktop shows it: trailing spaces (a padded song title's) dropped.
std::string HostTitle(HWND window) {
  char16_t text[256] = {};
  GetWindowTextW(window, text, 256);
  std::u16string title(text);
  while (!title.empty() && title.back() == u' ') title.pop_back();
  return Utf8FromUtf16(title);
}

// Gives the host window every image of the icon: on X11 all sizes at once (_NET_WM_ICON,
// so the desktop picks the size it draws), elsewhere the largest through SDL.
void ShowIcon(SDL_Window* window, HICON icon) {
  const auto images = resources::HostIconImages(icon);
  if (images.empty()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    std::vector<unsigned long> data;  // format 32 travels as longs
    for (const auto& image : images) {
      data.push_back(static_cast<unsigned long>(image.width));
      data.push_back(static_cast<unsigned long>(image.height));
      data.insert(data.end(), image.argb.begin(), image.argb.end());
    }
    Display* display = info.info.x11.display;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display);
    return;
  }
  const auto& largest = *std::max_element(images.begin(), images.end(),
                                          [](const auto& a, const auto& b) { return a.width < b.width; });
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(largest.argb.data()), largest.width,
                                                            largest.height, 32, largest.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return;
  SDL_SetWindowIcon(window, picture);
  SDL_FreeSurface(picture);
}

// Xlib's own handler ends the process on any error. A BadWindow can come, though, from
// another thread's wakeup of the screen thread: SDL sends it as an X event to a host window
// over a connection of its own, and the server may take the screen thread's destroying of
// that window first. The wakeup is then not needed, and ending the process there would run
// the exit handlers inside SDL's wakeup lock, where the join of the screen thread never
// ends. Such errors are dropped; every other error goes to the handler this one replaced.
XErrorHandler previousErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

class SdlScreen : public Screen {
 public:
  // SDL keeps its hints in a list that it does not guard, and the sound module's host
  // stream reads them while it opens: they are set here, on the thread that chooses the
  // screen (a program's main thread at its start, before any other thread uses SDL).
  SdlScreen() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Window surfaces go straight to the display server (shared memory on X11) instead of
    // through a GL renderer, which under a software GL costs several times the CPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  SIZE Size() override {
    Start();
    return running_ ? size_ : HeadlessSize();
  }

  void WindowsChanged() override {
    if (!started_.load() && messages::VisibleTopLevelWindows().empty()) return;
    Start();
    if (running_ && !pending_.exchange(true)) Wake();
  }

  DWORD PresentedFrames() override { return frames_.load(); }

 private:
  // Opens the display on the screen thread and waits until it is open or has failed.
  void Start() {
    std::call_once(once_, [this] {
      std::unique_lock lock(mutex_);
      thread_ = std::thread([this] { Run(); });
      ready_.wait(lock, [this] { return answered_; });
      if (!running_) {
        thread_.join();
      } else {
        // The screen thread ends before the process's statics go.
        static SdlScreen* self = this;
        std::atexit([] { self->Stop(); });
      }
      started_ = true;
    });
  }

  void Stop() {
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
  }

  // SDL picks the host window that carries a wakeup without a lock against its destroying:
  // a wakeup and the destroying of a host window never overlap.
  void Wake() {
    std::lock_guard waking(wakeMutex_);
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  }

  void Answer(bool running) {
    std::lock_guard lock(mutex_);
    running_ = running;
    answered_ = true;
    ready_.notify_all();
  }

  void Run() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Answer(false);
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
      SDL_Quit();
      return Answer(false);
    }
    scale_ = ChooseScale(mode.w, mode.h);
    size_ = {mode.w / scale_, mode.h / scale_};
    wakeEvent_ = SDL_RegisterEvents(1);
    // Set once SDL has its own handler in place, before any other thread can wake this one.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) previousErrorHandler = XSetErrorHandler(OnXError);
    Answer(true);

    Uint32 lastFrame = SDL_GetTicks();
    while (!stop_) {
      const Uint32 sinceFrame = SDL_GetTicks() - lastFrame;
      const int wait = hosts_.empty() ? 250 : static_cast<int>(kFrameMs - std::min(sinceFrame, kFrameMs));
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, wait)) {
        Handle(event);
        while (SDL_PollEvent(&event)) Handle(event);
      }
      if (pending_.exchange(false)) Reconcile();
      if (SDL_GetTicks() - lastFrame >= kFrameMs) {
        lastFrame = SDL_GetTicks();
        for (auto& [handle, host] : hosts_) Present(host);
      }
    }
    for (auto& [handle, host] : hosts_) Close(host);
    hosts_.clear();
    SDL_Quit();
  }

  Host* HostOf(Uint32 windowId) {
    for (auto& [handle, host] : hosts_)
      if (host.window && SDL_GetWindowID(host.window) == windowId) return &host;
    return nullptr;
  }

  // The desktop's pointer in host pixels. On X11 it is asked of the server: SDL keeps its own
  // answer until raw pointer motion comes, which a warped or remote (VNC) pointer does not
  // send, so that a whole drag read the place of the press until the release.
  SDL_Point DesktopPointer() {
    SDL_Point point{};
    const auto shown = std::find_if(hosts_.begin(), hosts_.end(), [](const auto& h) { return h.second.window; });
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (shown != hosts_.end() && SDL_GetWindowWMInfo(shown->second.window, &info) && info.subsystem == SDL_SYSWM_X11) {
      ::Window root = 0, child = 0;
      int windowX = 0, windowY = 0;
      unsigned int buttons = 0;
      if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &point.x, &point.y, &windowX,
                        &windowY, &buttons))
        return point;
    }
    SDL_GetGlobalMouseState(&point.x, &point.y);
    return point;
  }

  // The pen's place in screen coordinates: the desktop's pointer, less how far the display
  // server placed the host window the event came to from where it was asked to stand (a
  // window manager's frame, or its own move). Read from the desktop's pointer rather than
  // the event, so that a window the program moves under the pen does not shift the reading.
  POINT PenPoint(Uint32 windowId) {
    auto [x, y] = DesktopPointer();
    if (const Host* host = HostOf(windowId)) {
      int placedX = 0, placedY = 0;
      SDL_GetWindowPosition(host->window, &placedX, &placedY);
      x -= placedX - host->asked.x;
      y -= placedY - host->asked.y;
    }
    const auto down = [this](int v) { return static_cast<LONG>(v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_)); };
    return {down(x), down(y)};
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return;
        // Without a window manager nobody else gives the clicked window the keyboard.
        if (const Host* host = HostOf(event.button.windowID)) SDL_SetWindowInputFocus(host->window);
        messages::PenDown(PenPoint(event.button.windowID));
        return;
      case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK) messages::PenMove(PenPoint(event.motion.windowID));
        return;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) messages::PenUp(PenPoint(event.button.windowID));
        return;
      case SDL_MOUSEWHEEL: {
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches) messages::WheelInput(PenPoint(event.wheel.windowID), notches * WHEEL_DELTA);
        return;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const UINT key = VirtualKey(event.key.keysym.sym);
        const bool down = event.type == SDL_KEYDOWN;
        if (key) messages::KeyInput(key, down, down ? ControlCharacter(key) : 0);
        return;
      }
      case SDL_TEXTINPUT:
        for (char16_t unit : Utf16FromUtf8(event.text.text)) messages::CharInput(unit);
        return;
      case SDL_WINDOWEVENT: {
        for (auto& [handle, host] : hosts_) {
          if (SDL_GetWindowID(host.window) != event.window.windowID) continue;
          if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostMessageW(handle, WM_CLOSE, 0, 0);
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            host.full = true;
        }
        return;
      }
      default:
        return;
    }
  }

  void Close(Host& host) {
    if (host.staging) SDL_FreeSurface(host.staging);
    std::lock_guard waking(wakeMutex_);
    if (host.window) SDL_DestroyWindow(host.window);
  }

  // Brings the host windows in step with the visible top-level windows.
  void Reconcile() {
    const auto shown = messages::VisibleTopLevelWindows();
    for (auto host = hosts_.begin(); host != hosts_.end();) {
      const bool kept = std::any_of(shown.begin(), shown.end(), [&](const auto& w) { return w.handle == host->first; });
      if (kept) {
        ++host;
      } else {
        Close(host->second);
        host = hosts_.erase(host);
      }
    }
    std::vector<HWND> order;
    for (const auto& view : shown) {
      order.push_back(view.handle);
      Host& host = hosts_[view.handle];
      const RECT& r = view.rect;
      const int x = r.left * scale_, y = r.top * scale_;
      const int w = (r.right - r.left) * scale_, h = (r.bottom - r.top) * scale_;
      if (!host.window) {
        // Shown only once it says what it is, so a window manager reads that as it maps it.
        Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
        if (view.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (view.popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        host.window = SDL_CreateWindow("", x, y, w, h, flags);
        if (!host.window) continue;
        host.asked = {x, y};
        host.topmost = view.topmost;
        host.full = true;
        const auto owner = hosts_.find(view.owner);
        if (view.owner && owner != hosts_.end() && owner->second.window && !view.popup)
          SDL_SetWindowModalFor(host.window, owner->second.window);
        Describe(host, view);
        SDL_ShowWindow(host.window);
      } else {
        if (r.left != host.rect.left || r.top != host.rect.top) {
          SDL_SetWindowPosition(host.window, x, y);
          host.asked = {x, y};
        }
        if (r.right - r.left != host.rect.right - host.rect.left || r.bottom - r.top != host.rect.bottom - host.rect.top) {
          SDL_SetWindowSize(host.window, w, h);
          host.full = true;
        }
        if (view.topmost != host.topmost) SDL_SetWindowAlwaysOnTop(host.window, view.topmost ? SDL_TRUE : SDL_FALSE);
        host.topmost = view.topmost;
      }
      if (host.surface != view.surface) host.full = true;
      host.surface = view.surface;
      host.rect = r;
      Describe(host, view);
    }
    if (order != order_) {
      for (HWND handle : order)
        if (hosts_[handle].window) SDL_RaiseWindow(hosts_[handle].window);
      order_ = order;
    }
    // The window the program brings forward (a modal dialog as it opens) takes the
    // keyboard, with a window manager or without one.
    const HWND foreground = GetForegroundWindow();
    if (foreground != focused_) {
      const auto host = hosts_.find(foreground);
      if (host != hosts_.end() && host->second.window) {
        SDL_SetWindowInputFocus(host->second.window);
        focused_ = foreground;
      }
    }
  }

  // The title and the icon the desktop shows for the window, when they changed.
  static void Describe(Host& host, const messages::ScreenWindow& view) {
    std::string title = HostTitle(view.handle);
    if (title != host.title) {
      SDL_SetWindowTitle(host.window, title.c_str());
      host.title = std::move(title);
    }
    if (!view.popup && (!host.iconShown || view.icon != host.icon)) {
      ShowIcon(host.window, view.icon);
      host.icon = view.icon;
      host.iconShown = true;
    }
  }

  // Copies what changed in the window's pixels since the last frame to its host window.
  void Present(Host& host) {
    if (!host.window || !host.surface) return;
    SDL_Surface* target = SDL_GetWindowSurface(host.window);
    if (!target) return;
    const int w = host.surface->Width(), h = host.surface->Height();
    // The staging pixels are 32-bit: the host's own format when it is one, else a true-colour
    // format that the blit converts (an 8-bit palette display, for one).
    const Uint32 format =
        target->format->BytesPerPixel == 4 ? target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_RGB888);
    if (!host.staging || host.staging->w != w || host.staging->h != h || host.staging->format->format != format) {
      if (host.staging) SDL_FreeSurface(host.staging);
      host.staging = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
      if (!host.staging) return;
      host.full = true;
    }
    RECT changed;
    {
      std::lock_guard drawing(gdi::DrawingLock());
      changed = host.surface->TakeDirty();
      if (host.full) changed = host.surface->Bounds();
      if (!gdi::IsEmpty(changed)) {
        auto* to = static_cast<uint8_t*>(host.staging->pixels) + changed.top * host.staging->pitch + changed.left * 4;
        SDL_ConvertPixels(changed.right - changed.left, changed.bottom - changed.top, SDL_PIXELFORMAT_BGR24,
                          host.surface->Row(changed.top) + static_cast<size_t>(changed.left) * 3,
                          static_cast<int>(host.surface->Stride()), host.staging->format->format, to,
                          host.staging->pitch);
      }
    }
    host.full = false;
    if (gdi::IsEmpty(changed)) return;
    SDL_Rect from{changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top};
    SDL_Rect to{from.x * scale_, from.y * scale_, from.w * scale_, from.h * scale_};
    if (scale_ == 1)
      SDL_BlitSurface(host.staging, &from, target, &to);
    else
      SDL_BlitScaled(host.staging, &from, target, &to);
    SDL_UpdateWindowSurfaceRects(host.window, &to, 1);
    ++frames_;
  }

  std::once_flag once_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool answered_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> pending_{true};
  std::atomic<DWORD> frames_{0};
  std::thread thread_;
  std::mutex wakeMutex_;  // held while a wakeup is sent and while a host window is destroyed
  Uint32 wakeEvent_ = 0;
  int scale_ = 1;
  SIZE size_{0, 0};
  // Screen thread only.
  std::map<HWND, Host> hosts_;
  std::vector<HWND> order_;
  HWND focused_ = nullptr;  // the window whose host was last given the keyboard
};

}  // namespace

std::unique_ptr<Screen> MakeSdlScreen() { return std::make_unique<SdlScreen>(); }

}  // namespace ce::screen

// Choosing the screen, and the layer's own picture of it.
#include "screen/screen.h"

#include <cstdlib>
#include <cstring>

#include "ce/windows.h"
#include "core/environment.h"
#include "gdi/gdi.h"
#include "messages/window.h"

namespace ce::screen {
namespace {

// True only when the variable exists and is not empty.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// CE_DISPLAY set to headless forces the headless screen. Otherwise headless is chosen only when
// neither DISPLAY nor WAYLAND_DISPLAY is set.
std::unique_ptr<Screen> Choose() {
  const char* display = Setting("CE_DISPLAY");
  if (display && std::strcmp(display, "headless") == 0) return MakeHeadlessScreen();
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return MakeHeadlessScreen();
  return MakeSdlScreen();
}

// A fixed-size screen that presents nothing: window changes are ignored and the frame count stays
// 0.
class HeadlessScreen : public Screen {
 public:
  SIZE Size() override { return size_; }
  void WindowsChanged() override {}
  DWORD PresentedFrames() override { return 0; }

 private:
  const SIZE size_ = HeadlessSize();
};

}  // namespace

Screen& Current() {
  // Choose runs once, on the first call, under thread-safe static initialisation.
  static Screen* screen = Choose().release();  // lives as long as the process
  return *screen;
}

SIZE HeadlessSize() {
  constexpr SIZE kDefault{640, 480};
  constexpr long kMaxSide = 4096;
  const char* setting = Setting("CE_SCREEN");
  if (!setting) return kDefault;
  char* end = nullptr;
  const long width = std::strtol(setting, &end, 10);
  // Accepts WIDTHxHEIGHT, with x in either case and nothing after. 800x600 gives 800×600, while
  // 800x, 800x600px and 0x480 all give 640×480.
  if (end == setting || (*end != 'x' && *end != 'X')) return kDefault;
  const char* rest = end + 1;
  const long height = std::strtol(rest, &end, 10);
  if (end == rest || *end != '\0') return kDefault;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return kDefault;
  return {static_cast<LONG>(width), static_cast<LONG>(height)};
}

std::unique_ptr<Screen> MakeHeadlessScreen() { return std::make_unique<HeadlessScreen>(); }

std::shared_ptr<gdi::Surface> Compose(SIZE size) {
  auto shot = gdi::Surface::Create(size.cx, size.cy);
  if (!shot) return nullptr;
  // The window list is taken before the drawing lock, and later windows in it are painted over
  // earlier ones.
  const auto windows = messages::VisibleTopLevelWindows();
  std::lock_guard drawing(gdi::DrawingLock());
  for (const auto& window : windows) {
    const RECT& r = window.rect;
    const RECT pixels = gdi::Span(r.left, r.top, window.surface->Width(), window.surface->Height());
    const RECT area = gdi::Intersect(gdi::Intersect(r, pixels), shot->Bounds());
    if (gdi::IsEmpty(area)) continue;
    // The source point is the area's offset inside the window, so a window at left -10 is read
    // from x 10.
    gdi::RasterOp(*shot, area, window.surface.get(), POINT{area.left - r.left, area.top - r.top}, 0, 0xCC);
  }
  return shot;
}

}  // namespace ce::screen

bool ce::SaveScreenPng(const std::string& hostPath) {
  auto shot = ce::screen::Compose(ce::screen::Current().Size());
  return shot && ce::gdi::WritePng(*shot, hostPath);
}

DWORD ce::PresentedFrames() { return ce::screen::Current().PresentedFrames(); }

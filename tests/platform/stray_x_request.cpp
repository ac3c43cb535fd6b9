// Opens the SDL screen, then sends an X event to a window that no longer exists, as SDL's
// wakeup does when it races the screen thread's destroying of a host window. Exits 0 when
// the process lives through the error; 2 without an X server; 3 when the SDL screen did
// not open (the test runs it on an 800 × 600 display, which at scale 1 differs from the
// headless size).
#include "screen/screen.h"

// Last: Xlib's names are macros.
#include <X11/Xlib.h>

int main() {
  const SIZE size = ce::screen::Current().Size();
  const SIZE headless = ce::screen::HeadlessSize();
  if (size.cx == headless.cx && size.cy == headless.cy) return 3;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = gone;
  wake.xclient.format = 32;
  XSendEvent(display, gone, False, NoEventMask, &wake);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

// The layer's picture of the screen: windows where they stand, in z-order with the topmost
// band above the rest, on black, at the size CE_SCREEN gives; and the skinned window of a
// small program driven by a script, checked at known pixels of its shot.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ce/files.h"
#include "ce/threads.h"
#include "ce/windows.h"
#include "screenshot.h"

namespace {

// The comma expression runs during static initialisation, before any test, so every shot here
// comes from the headless layer at 320 × 200 and no CE_SCRIPT from the environment drives input.
const bool headless = (setenv("CE_DISPLAY", "headless", 1), setenv("CE_SCREEN", "320x200", 1),
                       unsetenv("CE_SCRIPT"), true);

using screenshot::Shot;

std::string TempPng(const char* name) { return testing::TempDir() + name + std::to_string(getpid()) + ".png"; }

// Dispatches every queued message without waiting, so paints still pending reach their windows
// before the screen is read.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window of one colour, painted by its class brush.
HWND Solid(COLORREF colour, DWORD style, int x, int y, int w, int h, DWORD exStyle = 0) {
  // The colour lives in the class brush, so each call registers a fresh class (SolidA, SolidB and
  // so on) from this counter.
  static int classes = 0;
  std::u16string name = u"Solid" + std::u16string(1, static_cast<char16_t>(u'A' + classes++));
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Plain;
  windowClass.hbrBackground = CreateSolidBrush(colour);
  windowClass.lpszClassName = name.c_str();
  RegisterClassW(&windowClass);
  return CreateWindowExW(exStyle, name.c_str(), u"", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

// Pumps first so pending paints land, then saves the layer's screen to a temporary PNG, reads it
// back and deletes the file.
Shot TakeShot() {
  Pump();
  const std::string path = TempPng("shot");
  EXPECT_TRUE(ce::SaveScreenPng(path));
  Shot shot = screenshot::Read(path);
  unlink(path.c_str());
  return shot;
}

// Red spans (10, 10) to (50, 40) and blue (30, 20) to (70, 50), right and bottom exclusive, so
// (69, 49) is blue's last pixel and (70, 50) is bare screen.
TEST(ScreenShot, WindowsInZOrderOnBlack) {
  constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
  HWND red = Solid(kRed, WS_POPUP | WS_VISIBLE, 10, 10, 40, 30);
  HWND blue = Solid(kBlue, WS_POPUP | WS_VISIBLE, 30, 20, 40, 30);
  HWND hidden = Solid(kGreen, WS_POPUP, 0, 0, 5, 5);
  Shot shot = TakeShot();
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  EXPECT_EQ(shot.At(0, 0), RGB(0, 0, 0)) << "a hidden window is not shown";
  EXPECT_EQ(shot.At(10, 10), kRed);
  EXPECT_EQ(shot.At(35, 25), kBlue) << "the newer window lies above";
  EXPECT_EQ(shot.At(69, 49), kBlue);
  EXPECT_EQ(shot.At(70, 50), RGB(0, 0, 0));

  struct Step {
    HWND window;
    HWND insertAfter;
    COLORREF onTop;
  };
  // Green covers (35, 25) as well, so the colour there names whichever of the three windows is
  // uppermost after each step.
  HWND green = Solid(kGreen, WS_POPUP | WS_VISIBLE, 20, 15, 40, 30);
  const Step steps[] = {
      {red, HWND_TOPMOST, kRed},      // the topmost band lies above the rest
      {blue, HWND_TOP, kRed},         // the top of the normal band is still below it
      {red, HWND_NOTOPMOST, kRed},    // back in the normal band, at its top
      {green, HWND_TOP, kGreen},
      {green, HWND_BOTTOM, kRed},
      {red, blue, kBlue},             // just below blue
  };
  for (const Step& step : steps) {
    SetWindowPos(step.window, step.insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(TakeShot().At(35, 25), step.onTop);
  }
  // Blue now reaches (340, 210), past the 320 × 200 screen, and leaves (35, 25), where red lies
  // above green once the steps are done.
  SetWindowPos(blue, nullptr, 300, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  shot = TakeShot();
  EXPECT_EQ(shot.At(35, 25), kRed);
  EXPECT_EQ(shot.At(319, 199), kBlue) << "a window reaching past the screen is cut at its edge";
  for (HWND window : {red, blue, green, hidden}) DestroyWindow(window);
}

TEST(ScreenShot, CaptionBarIsDrawnAboveTheClientArea) {
  HWND window = Solid(RGB(255, 255, 255), WS_CAPTION | WS_VISIBLE, 0, 0, 120, 60, WS_EX_CAPTIONOKBTN);
  SetWindowTextW(window, u"タイトル");
  RECT insets{0, 0, 0, 0};
  // On an empty rectangle the caption's height comes back as a negative top, so -insets.top is the
  // first client row on screen; the probes read the bar's last row and five rows into the client
  // area.
  AdjustWindowRectEx(&insets, WS_CAPTION, FALSE, 0);
  Shot shot = TakeShot();
  EXPECT_NE(shot.At(60, 1 - insets.top - 2), RGB(255, 255, 255)) << "the bar";
  EXPECT_EQ(shot.At(60, -insets.top + 5), RGB(255, 255, 255)) << "the client area";
  DestroyWindow(window);
}

// A small skinned program: a 120 × 60 borderless window painted from a bitmap drawn in code,
// with two buttons that light on release inside them and take the capture while pressed.
constexpr COLORREF kFace = RGB(90, 90, 90), kButton = RGB(0, 0, 160), kPressed = RGB(160, 160, 0),
                   kLit = RGB(0, 220, 0);
// Client rectangles whose right and bottom edges are exclusive, as ButtonAt tests them.
constexpr RECT kButtons[2] = {{10, 10, 50, 40}, {70, 10, 110, 40}};
// Memory DC holding the skin, shared by DrawButton and WM_PAINT; pressed holds the held button's
// index, or -1.
HDC back = nullptr;
int pressed = -1;

int ButtonAt(LPARAM point) {
  // Casting to SHORT makes points left of or above the window negative rather than large.
  const int x = static_cast<SHORT>(LOWORD(point)), y = static_cast<SHORT>(HIWORD(point));
  for (int i = 0; i < 2; ++i)
    if (x >= kButtons[i].left && x < kButtons[i].right && y >= kButtons[i].top && y < kButtons[i].bottom) return i;
  return -1;
}

void DrawButton(HWND window, int button, COLORREF colour) {
  // The skin is changed first so that a later WM_PAINT shows the same look as the copy made just
  // below.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(back, &kButtons[button], brush);
  DeleteObject(brush);
  HDC dc = GetDC(window);
  const RECT& r = kButtons[button];
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, back, r.left, r.top, SRCCOPY);
  ReleaseDC(window, dc);
}

LRESULT Skinned(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      BitBlt(paint.hdc, 0, 0, 120, 60, back, 0, 0, SRCCOPY);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      pressed = ButtonAt(lParam);
      if (pressed >= 0) DrawButton(window, pressed, kPressed);
      // The capture is taken even when the press misses both buttons, so the release comes here
      // wherever it lands.
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
      // A button lights only when it is released over the same button it was pressed on; otherwise
      // it returns to kButton.
      if (pressed >= 0) DrawButton(window, pressed, ButtonAt(lParam) == pressed ? kLit : kButton);
      pressed = -1;
      ReleaseCapture();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

TEST(ScreenShot, SkinnedWindowDrivenByAScript) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Skinned;
  windowClass.lpszClassName = u"Skinned";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  back = CreateCompatibleDC(nullptr);
  HBITMAP skin = CreateCompatibleBitmap(back, 120, 60);
  SelectObject(back, skin);
  HBRUSH face = CreateSolidBrush(kFace);
  const RECT whole{0, 0, 120, 60};
  FillRect(back, &whole, face);
  DeleteObject(face);
  for (int i = 0; i < 2; ++i) DrawButton(nullptr, i, kButton);

  // At (100, 50) a screen point maps to client (x − 100, y − 50): the tap at 130 80 hits the left
  // button at (30, 30), and the press at 190 80 hits the right one at (90, 30), whose release at
  // (200, 140) lies outside it.
  HWND window = CreateWindowExW(0, u"Skinned", u"skin", WS_VISIBLE, 100, 50, 120, 60, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const std::string path = TempPng("skinned");
  const std::string script = "0 tap 130 80\n"    // the left button: pressed and released inside
                             "100 down 190 80\n" // the right button pressed ...
                             "200 move 300 190\n"
                             "300 up 300 190\n"  // ... and released outside it: not lit
                             "400 shot " + path + "\n";
  HANDLE thread = ce::StartScript(script, GetTickCount(), "skinned");
  ASSERT_NE(thread, nullptr);
  // The script's input arrives as messages for this thread's window, so they are handled here
  // until the script thread ends.
  do Pump();
  while (WaitForSingleObject(thread, 1) == WAIT_TIMEOUT);
  CloseHandle(thread);

  const Shot shot = screenshot::Read(path);
  unlink(path.c_str());
  ASSERT_EQ(shot.width, 320);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The left button lies at screen (110, 60) to (150, 90) and the right at (170, 60) to (210, 90);
  // the window ends before (220, 110).
  const Probe probes[] = {
      {99, 49, RGB(0, 0, 0)},  {100, 50, kFace},  {110, 60, kLit},  {149, 89, kLit},   {150, 89, kFace},
      {170, 60, kButton},      {209, 89, kButton}, {219, 109, kFace}, {220, 110, RGB(0, 0, 0)},
  };
  for (const Probe& probe : probes)
    EXPECT_EQ(shot.At(probe.x, probe.y), probe.colour) << "at " << probe.x << ", " << probe.y;
  DestroyWindow(window);
  DeleteDC(back);
  DeleteObject(skin);
}

}  // namespace

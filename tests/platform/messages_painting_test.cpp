// Overlapping child windows keep their z-order on the headless screen: whatever repaints or
// draws on a lower window, the windows stacked above it look the same afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ce/gdi.h"
#include "ce/windows.h"

namespace {

// The comma expression sets the display and clears the script variable during static
// initialisation, before any test creates a window; the bool only gives the expression somewhere
// to go.
const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

// Counts WM_PAINT messages per window; SetUp clears it after the first paints, so a count shows
// only what a test caused.
std::map<HWND, int> paints;

// Fills its client area with the colour kept in its user data.
LRESULT Filler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  ++paints[window];
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  // The colour comes from GWLP_USERDATA, which Make sets before the window is shown; each paint
  // makes its own brush and deletes it at once.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(window, GWLP_USERDATA)));
  FillRect(paint.hdc, &client, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

// Dispatches every message queued for this thread and returns as soon as none is left, without
// waiting.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A 100 × 100 top-level window holding, bottom to top: `lower` (0, 0)-(60, 60) with a child
// `inner` at (30, 30)-(60, 60); `upper` (40, 40)-(90, 90), framed; `edge` (59, 0)-(79, 20),
// framed, whose left frame line alone lies on `lower`; and `apart` (0, 70)-(20, 90).
class OverlappingSiblings : public testing::Test {
 protected:
  // Registers the class once for the whole suite, because every test creates windows of it.
  static void SetUpTestSuite() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Filler;
    windowClass.lpszClassName = u"Filler";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void SetUp() override {
    // Siblings created later stack above earlier ones, so this creation order gives the
    // bottom-to-top order in the class comment.
    top_ = Make(WS_POPUP, 0, 0, 100, 100, nullptr, RGB(255, 255, 255));
    lower_ = Make(WS_CHILD, 0, 0, 60, 60, top_, RGB(255, 0, 0));
    // Coordinates are relative to `lower`; since `lower` sits at the top window's origin, (30, 30)
    // is the same point in both.
    inner_ = Make(WS_CHILD, 30, 30, 30, 30, lower_, RGB(0, 255, 0));
    upper_ = Make(WS_CHILD | WS_BORDER, 40, 40, 50, 50, top_, RGB(0, 0, 255));
    // x = 59 is the last column of `lower` (0 to 59), so only the left frame column of `edge`
    // overlaps it.
    edge_ = Make(WS_CHILD | WS_BORDER, 59, 0, 20, 20, top_, RGB(255, 255, 0));
    apart_ = Make(WS_CHILD, 0, 70, 20, 20, top_, RGB(0, 255, 255));
    // No window was created with WS_VISIBLE, so each one is shown here.
    for (HWND window : {top_, lower_, inner_, upper_, edge_, apart_}) ShowWindow(window, SW_SHOW);
    Pump();
    paints.clear();
  }
  // Destroying the top window also takes its children and the grandchild, so each test starts from
  // fresh windows.
  void TearDown() override { DestroyWindow(top_); }

  static HWND Make(DWORD style, int x, int y, int width, int height, HWND parent, COLORREF color) {
    HWND window = CreateWindowExW(0, u"Filler", u"", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    return window;
  }

  // Reads pixels row by row, so pixel (x, y) is at index y * 100 + x; the window DC covers the
  // children's pixels as well.
  std::vector<COLORREF> Pixels() const {
    HDC dc = GetWindowDC(top_);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(top_, dc);
    return pixels;
  }

  HWND top_, lower_, inner_, upper_, edge_, apart_;
};

TEST_F(OverlappingSiblings, WindowsAboveStayOnTop) {
  const std::vector<COLORREF> before = Pixels();
  // Index 5050 is pixel (50, 50), which lies inside both `lower` (0 to 59) and `upper` (40 to 89);
  // blue there means `upper` is on top.
  ASSERT_EQ(before[50 * 100 + 50], RGB(0, 0, 255)) << "the upper window covers the lower's corner";
  // (45, 45) also lies in `inner` (30 to 59), so blue means `upper` covers the child of `lower`
  // too.
  ASSERT_EQ(before[45 * 100 + 45], RGB(0, 0, 255)) << "and the inner window's";

  struct Case {
    std::string name;
    std::function<void()> disturb;
  };
  const std::vector<Case> cases = {
      {"lower invalidated, queue pumped", [this] { InvalidateRect(lower_, nullptr, TRUE); Pump(); }},
      {"lower invalidated, updated alone", [this] { InvalidateRect(lower_, nullptr, FALSE); UpdateWindow(lower_); }},
      {"inner child of lower invalidated", [this] { InvalidateRect(inner_, nullptr, FALSE); Pump(); }},
      {"inner drawn on through GetDC in its own colour", [this] {
         HDC dc = GetDC(inner_);
         HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
         // This 100 × 100 rectangle is far larger than the 30 × 30 client area of `inner`; the
         // picture stays the same only if GetDC drawing stays within the visible part of `inner`.
         RECT all{0, 0, 100, 100};
         FillRect(dc, &all, green);
         DeleteObject(green);
         ReleaseDC(inner_, dc);
         Pump();
       }},
  };
  // Every case is compared against the picture taken before the first case, so a lasting change
  // from one case also fails the cases after it.
  for (const Case& c : cases) {
    c.disturb();
    EXPECT_EQ(Pixels(), before) << c.name;
    // `apart` at (0, 70)-(20, 90) does not touch `lower`; `paints` is not cleared between cases,
    // so this count covers all cases so far.
    EXPECT_EQ(paints[apart_], 0) << c.name << ": a window above that does not overlap is left alone";
  }
}

TEST_F(OverlappingSiblings, HiddenWindowsAboveDoNotCover) {
  ShowWindow(upper_, SW_HIDE);
  Pump();
  // Cleared after the hide has been pumped, so the check below counts only paints caused by the
  // invalidation.
  paints.clear();
  InvalidateRect(lower_, nullptr, TRUE);
  Pump();
  EXPECT_EQ(paints[upper_], 0);
  HDC dc = GetWindowDC(top_);
  // (50, 50) is inside `inner` and was under `upper`; green shows that the hidden window no longer
  // covers that spot.
  EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 255, 0)) << "the inner window shows where the hidden one stood";
  ReleaseDC(top_, dc);
}

}  // namespace

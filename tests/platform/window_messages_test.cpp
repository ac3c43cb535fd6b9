// Windows on the headless screen: message order for creation, showing and painting; merged
// invalid rectangles; capture; subclassing; coordinate mapping; DCs after destruction and
// under drawing from several threads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ce/gdi.h"
#include "ce/windows.h"

// Found by argument lookup, as RECT lives in the global namespace.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// gtest calls this to print a RECT in failure messages instead of its raw bytes.
void PrintTo(const RECT& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Runs during static initialization, so the headless display is chosen and CE_SCRIPT removed
// before any test creates a window; the comma expression only yields true for the initializer.
const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

// Shared by Recorder and every test; SetUp clears all three before each test.
std::vector<UINT> messages;
std::vector<RECT> painted;
bool recordAll = false;

// Logs a fixed set of messages and, while recordAll is set, every other one; everything except
// WM_PAINT then goes on to DefWindowProcW.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: case WM_SIZE: case WM_MOVE: case WM_SHOWWINDOW: case WM_WINDOWPOSCHANGED: case WM_ERASEBKGND:
    case WM_CAPTURECHANGED:
      messages.push_back(message);
      break;
    case WM_PAINT: {
      // Logged before BeginPaint, so a WM_ERASEBKGND sent during painting is logged after it, the
      // order CreateShowAndPaintInOrder expects.
      messages.push_back(message);
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      // rcPaint is the update rectangle the paint DC is clipped to, kept so tests can compare it.
      painted.push_back(paint.rcPaint);
      // Fills the whole client area: the paint DC keeps it to the update rectangle.
      RECT client;
      GetClientRect(window, &client);
      FillRect(paint.hdc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(window, &paint);
      // Returns without DefWindowProcW, since BeginPaint and EndPaint have already validated the
      // window.
      return 0;
    }
    default:
      if (recordAll) messages.push_back(message);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches until the queue is empty and never waits, so only messages that are already due are
// handled.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class WindowMessages : public testing::Test {
 protected:
  // The class is registered once for the whole suite, with a white background brush.
  static void SetUpTestSuite() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Recorder;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = u"Recorder";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void SetUp() override {
    messages.clear();
    painted.clear();
    recordAll = false;
  }
  void TearDown() override {
    // Only top-level windows are tracked; destroying a parent takes its children with it.
    for (HWND window : windows_) DestroyWindow(window);
  }
  HWND Create(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
    HWND window = CreateWindowExW(0, u"Recorder", u"", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
    if (!parent) windows_.push_back(window);
    return window;
  }
  std::vector<HWND> windows_;
};

TEST_F(WindowMessages, CreateShowAndPaintInOrder) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 10, 20, 40, 30);
  ASSERT_NE(window, nullptr);
  // Creation with WS_VISIBLE sends these five messages before CreateWindowExW returns, without any
  // pumping.
  EXPECT_EQ(messages, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
  EXPECT_TRUE(IsWindowVisible(window));
  messages.clear();
  Pump();
  EXPECT_EQ(messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  ASSERT_EQ(painted.size(), 1u);
  // The first paint covers the whole 40 by 30 client area.
  EXPECT_EQ(painted[0], (RECT{0, 0, 40, 30}));
  messages.clear();
  Pump();
  EXPECT_TRUE(messages.empty()) << "a valid window is not painted again";
}

TEST_F(WindowMessages, InvalidRectanglesMergeIntoOnePaint) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Pump();
  HDC dc = GetWindowDC(window);
  RECT whole{0, 0, 100, 80};
  // Whites out the window through the window DC, so any black pixel afterwards can only come from
  // the next paint.
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  painted.clear();
  const RECT first{10, 10, 20, 20}, second{30, 5, 40, 15};
  InvalidateRect(window, &first, FALSE);
  InvalidateRect(window, &second, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  // The two rectangles merge into their bounding box: left min(10, 30) = 10, top min(10, 5) = 5,
  // right max(20, 40) = 40, bottom max(20, 15) = 20.
  EXPECT_EQ(update, (RECT{10, 5, 40, 20}));
  Pump();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (RECT{10, 5, 40, 20}));
  EXPECT_EQ(GetPixel(dc, 10, 5), RGB(0, 0, 0)) << "inside the merged rectangle";
  // Column 9 is just left of the box, and column 40 is its exclusive right edge, so both keep the
  // white.
  EXPECT_EQ(GetPixel(dc, 9, 5), RGB(255, 255, 255)) << "outside it the paint DC draws nothing";
  EXPECT_EQ(GetPixel(dc, 40, 19), RGB(255, 255, 255));

  // Validated or hidden windows are not painted.
  painted.clear();
  InvalidateRect(window, nullptr, FALSE);
  // ValidateRect with null clears the whole update region that was just invalidated.
  ValidateRect(window, nullptr);
  EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  ShowWindow(window, SW_HIDE);
  // A hidden window keeps its invalid area, but Pump must not paint it.
  InvalidateRect(window, &first, FALSE);
  Pump();
  EXPECT_TRUE(painted.empty());
  ReleaseDC(window, dc);
}

TEST_F(WindowMessages, InvalidatingAParentRepaintsTheChildrenBeneath) {
  HWND parent = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent);
  Pump();
  const RECT band{0, 15, 100, 20};
  InvalidateRect(parent, &band, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));
  // The band crosses the child, which sits at (10, 10) in the parent: the overlap x 10 to 30, y 15
  // to 20 is x 0 to 20, y 5 to 10 in the child's own coordinates.
  EXPECT_EQ(update, (RECT{0, 5, 20, 10}));
  painted.clear();
  Pump();
  ASSERT_EQ(painted.size(), 2u) << "parent first, then the child";
  EXPECT_EQ(painted[0], band);
}

TEST_F(WindowMessages, CaptureChangesAreAnnounced) {
  HWND a = Create(WS_POPUP, 0, 0, 10, 10), b = Create(WS_POPUP, 0, 0, 10, 10);
  messages.clear();
  // Taking capture when nobody holds it answers null and sends no message.
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_TRUE(messages.empty());
  // Moving capture answers the old holder and sends one WM_CAPTURECHANGED; both windows use
  // Recorder, so the log does not say which window received it.
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(messages, std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_EQ(GetCapture(), b);
  ReleaseCapture();
  EXPECT_EQ(messages, (std::vector<UINT>{WM_CAPTURECHANGED, WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(a);
  DestroyWindow(a);
  EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window lets the capture go";
}

// Holds the control's own procedure, so Hook can forward each message to it.
WNDPROC previous = nullptr;
std::vector<std::string> order;

LRESULT Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_CHAR) order.push_back("hook");
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

LRESULT Control(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_CHAR) order.push_back("control");
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowMessages, SubclassHookSeesMessagesBeforeTheControl) {
  WNDCLASSW controlClass{};
  controlClass.lpfnWndProc = Control;
  controlClass.lpszClassName = u"SubclassedControl";
  ASSERT_NE(RegisterClassW(&controlClass), 0);
  HWND parent = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  HWND control = CreateWindowExW(0, u"SubclassedControl", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, nullptr,
                                 nullptr, nullptr);
  // SetWindowLongPtrW answers the procedure it replaced, which must be Control.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Hook)));
  ASSERT_EQ(previous, Control);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // The sent WM_CHAR is handled at once and the posted WM_LBUTTONDOWN only during Pump; each must
  // pass through Hook before Control.
  SendMessageW(control, WM_CHAR, u'a', 1);
  Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"hook", "control", "hook", "control"}));
}

TEST_F(WindowMessages, CoordinatesMapThroughCaptionFrameAndChildren) {
  HWND top = CreateWindowExW(0, u"Recorder", u"タイトル", WS_CAPTION | WS_VISIBLE, 50, 60, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
  windows_.push_back(top);
  RECT insets{0, 0, 0, 0};
  // Expanding an empty rectangle yields the frame insets: negative left and top, positive right
  // and bottom.
  AdjustWindowRectEx(&insets, WS_CAPTION, FALSE, 0);
  ASSERT_LT(insets.top, -1) << "a captioned window has a caption bar above its client area";
  RECT client;
  GetClientRect(top, &client);
  // The client size is the window size less the total frame width and height.
  EXPECT_EQ(client, (RECT{0, 0, 100 - (insets.right - insets.left), 80 - (insets.bottom - insets.top)}));
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  // The client origin sits inside the frame: the window position minus the negative left and top
  // insets.
  EXPECT_EQ(origin.x, 50 - insets.left);
  EXPECT_EQ(origin.y, 60 - insets.top);

  HWND child = Create(WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 5, 30, 20, top);
  RECT rect;
  GetWindowRect(child, &rect);
  // The child's position is taken from the parent's client origin, so its screen rectangle is that
  // origin moved by (10, 5), with size 30 by 20.
  EXPECT_EQ(rect, (RECT{origin.x + 10, origin.y + 5, origin.x + 40, origin.y + 25}));
  POINT p{3, 4};
  ClientToScreen(child, &p);
  // WS_BORDER puts the child's client area one pixel inside its window rectangle.
  EXPECT_EQ(p.x, rect.left + 1 + 3) << "inside the child's one-pixel border";
  EXPECT_EQ(p.y, rect.top + 1 + 4);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 10 + 1 + 3);
  EXPECT_EQ(p.y, 5 + 1 + 4);

  // Moving the parent moves the child with it, and tells the parent where it went.
  recordAll = false;
  messages.clear();
  // A move without a size change sends WM_WINDOWPOSCHANGED and then WM_MOVE, with no WM_SIZE.
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
  GetWindowRect(child, &rect);
  // After the move the parent's client origin is at x = -insets.left, and the child keeps its
  // offset of 10 from it.
  EXPECT_EQ(rect.left, -insets.left + 10);
}

int timerCalls = 0;
void CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerCalls; }

TEST_F(WindowMessages, TimersComeAfterOtherMessagesAndCallOnlyTheirOwnProcedure) {
  HWND window = Create(WS_POPUP, 0, 0, 10, 10);
  // With a window and a nonzero id, SetTimer answers that same id.
  ASSERT_EQ(SetTimer(window, 7, 5, nullptr), 7u);
  PostMessageW(window, WM_USER, 0, 0);
  MSG message;
  // GetMessageW waits, but the posted WM_USER is delivered before the timer that is due.
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER)) << "posted messages first";
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_TRUE(KillTimer(window, 7));
  // The second KillTimer fails because the timer is already gone.
  EXPECT_FALSE(KillTimer(window, 7));

  // Without a window the timer gets a new nonzero id, and dispatching its WM_TIMER calls
  // CountTimer.
  const UINT_PTR id = SetTimer(nullptr, 0, 1, CountTimer);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
  DispatchMessageW(&message);
  EXPECT_EQ(timerCalls, 1);
  KillTimer(nullptr, id);
  // A posted WM_TIMER naming some address is not called.
  const MSG forged{nullptr, WM_TIMER, id, 0x1234, 0, {}};
  EXPECT_EQ(DispatchMessageW(&forged), 0);
  EXPECT_EQ(timerCalls, 1);
}

TEST_F(WindowMessages, DefaultProcedureKeepsIconAndFont) {
  HWND window = Create(WS_POPUP, 0, 0, 10, 10);
  const LPARAM icon = 0x1234;
  // WM_SETICON answers the icon it replaced, none here; the small and big icons are kept apart, so
  // ICON_BIG stays 0.
  EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_SMALL, icon), 0);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), icon);
  EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  HGDIOBJ font = GetStockObject(SYSTEM_FONT);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessageW(window, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
}

TEST_F(WindowMessages, DCsOfDestroyedWindowsFailSafely) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
  HDC dc = GetWindowDC(window);
  HDC client = GetDC(window);
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  // Every call below uses DCs obtained before destruction and must fail by its return value: 0,
  // CLR_INVALID or FALSE.
  DestroyWindow(window);
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_EQ(SetPixel(client, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 5, 5, client, 0, 0, SRCCOPY));
  EXPECT_EQ(ReleaseDC(window, dc), 0);
}

// The player draws on its window DC from three threads while its own thread moves and
// resizes the window; every call must stay whole.
TEST_F(WindowMessages, DrawingFromThreadsWhileTheWindowChanges) {
  HWND window = Create(WS_POPUP | WS_VISIBLE, 0, 0, 240, 177);
  HDC dc = GetWindowDC(window);
  HDC back = CreateCompatibleDC(dc);
  // 262 rows, so the 30 rows copied from y = 178 in the loop below stay inside the bitmap.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 240, 262);
  SelectObject(back, bitmap);
  std::atomic<bool> stop{false};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 3; ++t) {
    // t is copied into each thread; dc, back and stop are shared by reference, and stop is read
    // again on every pass.
    drawers.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        BitBlt(dc, (i * 7 + t) % 240, 0, 30, 30, back, 0, 178, SRCCOPY);
        RECT r{t * 10, 20, t * 10 + 9, 40};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        SetPixel(dc, i % 240, 100, RGB(0, 255, 0));
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    // The size varies from 200 to 259 wide and from 150 to 189 high while the three threads keep
    // drawing.
    SetWindowPos(window, nullptr, i, i, 200 + i % 60, 150 + i % 40, SWP_NOZORDER);
    Pump();
  }
  stop = true;
  for (auto& drawer : drawers) drawer.join();
  RECT rect;
  GetWindowRect(window, &rect);
  // On the last pass i is 199, so the width is 200 + 199 % 60 = 219.
  EXPECT_EQ(rect.right - rect.left, 200 + 199 % 60);
  // SetPixel answers the colour it set only if the DC still draws, here on the window after its
  // size changed.
  EXPECT_EQ(SetPixel(dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3)) << "the DC follows the resized window";
  DeleteDC(back);
  DeleteObject(bitmap);
  ReleaseDC(window, dc);
}

}  // namespace

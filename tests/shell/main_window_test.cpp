// The main window on the headless screen: pressed and released looks, capture, the release
// rules of the buttons, the knob, the channel arrows, window dragging, stored placement and
// the command table. A recording subclass stands in for the player operations.
#include <ce/platform.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/main_window_layout.h"
#include "settings/settings_key.h"

namespace {

// Records each player operation by name instead of carrying it out. SetVolumeAt records the
// point's x and y from its low and high words, and IsPaused answers the `paused` field, which the
// tests set.
class RecordingWindow : public MainWindow {
 public:
  void Play() override { calls.push_back("Play"); }
  void Pause() override { calls.push_back("Pause"); }
  void Stop() override { calls.push_back("Stop"); }
  void SongEnded() override { calls.push_back("SongEnded"); }
  void Previous() override { calls.push_back("Previous"); }
  void Next() override { calls.push_back("Next"); }
  void OpenFile() override { calls.push_back("OpenFile"); }
  void OpenSettings() override { calls.push_back("OpenSettings"); }
  void SetVolumeAt(LPARAM point) override {
    calls.push_back("SetVolumeAt " + std::to_string(LOWORD(point)) + "," + std::to_string(HIWORD(point)));
  }
  void StepChannel(int step) override { calls.push_back("StepChannel " + std::to_string(step)); }
  bool IsPaused() const override { return paused; }
  std::vector<std::string> calls;
  bool paused = false;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The stored place (left 7, top 9) is written before Init so the window opens there. The window
  // and application are built once for the whole suite. startPlace_ is read right after Init
  // because SetUp moves the window to 0,0 before each test.
  static void SetUpTestSuite() {
    sandbox::Folder();
    setenv("CE_DISPLAY", "headless", 1);
    SettingsKey().WriteDword(settings::kLeft, 7);
    SettingsKey().WriteDword(settings::kTop, 9);
    window_ = new RecordingWindow;
    application_ = new Application(*window_, GetModuleHandleW(nullptr), nullptr, u"", SW_SHOW);
    ASSERT_EQ(application_->Init(), 0);
    GetWindowRect(window_->window, &startPlace_);
  }
  void SetUp() override {
    // Every test starts with no recorded calls and the window at the origin, which the drag test's
    // expected places rely on.
    window().calls.clear();
    SetWindowPos(window().window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }

  static RecordingWindow& window() { return *window_; }
  static LRESULT Pen(UINT message, int x, int y) {
    // Coordinates go into the LPARAM as 16-bit words, so -1 would arrive as 0xFFFF.
    return SendMessageW(window().window, message, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  static void Tap(int x, int y) {
    Pen(WM_LBUTTONDOWN, x, y);
    Pen(WM_LBUTTONUP, x, y);
  }
  // Whether the button's place on both surfaces shows the sprite at (sx, sy).
  static bool Shows(WORD id, int sx, int sy) {
    // Each pixel of the button's square, on both the back buffer and the screen, must equal the
    // back buffer's pixel at (sx + x, sy + y), where the chosen look is kept.
    const layout::Sprite& s = *layout::SpriteOf(id);
    for (int y = 0; y < s.size; ++y)
      for (int x = 0; x < s.size; ++x) {
        const COLORREF want = GetPixel(window().backBuffer, sx + x, sy + y);
        if (GetPixel(window().backBuffer, s.x + x, s.y + y) != want) return false;
        if (GetPixel(window().windowDC, s.x + x, s.y + y) != want) return false;
      }
    return true;
  }

  static inline RecordingWindow* window_ = nullptr;
  static inline Application* application_ = nullptr;
  static inline RECT startPlace_{};
};

TEST_F(MainWindowTest, StartsBorderlessAtTheStoredPlace) {
  const RECT& place = startPlace_;
  EXPECT_EQ(place.left, 7);
  EXPECT_EQ(place.top, 9);
  EXPECT_EQ(GetWindowLongW(window().window, GWL_STYLE) & (WS_CAPTION | WS_BORDER), 0);
  EXPECT_EQ(place.right - place.left, 240);
  EXPECT_EQ(place.bottom - place.top, 177);
  EXPECT_EQ(window().createParams.cx, 240);
  // The whole skin, sprite rows included, is in the back buffer.
  HBITMAP skin = LoadBitmapW(nullptr, MAKEINTRESOURCEW(123));
  HDC skinDC = CreateCompatibleDC(nullptr);
  SelectObject(skinDC, skin);
  // Rows 200 and 261 lie below the 177-pixel window, so the back buffer holds more of the skin
  // than is visible.
  for (int y : {0, 100, 176, 200, 261})
    for (int x : {0, 91, 239}) EXPECT_EQ(GetPixel(window().backBuffer, x, y), GetPixel(skinDC, x, y)) << x << "," << y;
  DeleteDC(skinDC);
  DeleteObject(skin);
}

TEST_F(MainWindowTest, ButtonActsOnReleaseInsideAndShowsItsLooks) {
  const layout::Sprite& play = *layout::SpriteOf(40001);
  Pen(WM_LBUTTONDOWN, 91, 130);
  EXPECT_TRUE(Shows(40001, play.pressedX, play.pressedY));
  EXPECT_EQ(GetCapture(), window().window);
  // The release at 92,131 is still inside play, so Play runs. The capture is released, and
  // pressedArea returns to 0.
  Pen(WM_LBUTTONUP, 92, 131);
  EXPECT_EQ(window().calls, std::vector<std::string>{"Play"});
  EXPECT_TRUE(Shows(40001, play.clearX, play.clearY));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(window().pressedArea, 0);
}

TEST_F(MainWindowTest, SlidingOffCancelsThePress) {
  const layout::Sprite& play = *layout::SpriteOf(40001);
  Pen(WM_LBUTTONDOWN, 91, 130);
  // Moving off the area cancels the press, so the release outside calls nothing and play is drawn
  // unpressed.
  Pen(WM_MOUSEMOVE, 150, 60);
  Pen(WM_LBUTTONUP, 150, 60);
  EXPECT_TRUE(window().calls.empty());
  EXPECT_TRUE(Shows(40001, play.clearX, play.clearY));
}

TEST_F(MainWindowTest, ButtonsActOnlyInTheStateTheirFlagsAllow) {
  struct Case {
    WORD id;
    int x, y;
    int MainWindow::*flag;
    int flagValue;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {40001, 91, 130, &MainWindow::playLit, 1, {}},
      {40002, 25, 130, &MainWindow::pauseLit, 0, {}},
      {40002, 25, 130, &MainWindow::pauseLit, 1, {"Pause"}},
      {40003, 58, 130, &MainWindow::stopLit, 0, {}},
      {40003, 58, 130, &MainWindow::stopLit, 1, {"Stop"}},
      {40005, 64, 159, &MainWindow::previousEnabled, 0, {}},
      {40005, 64, 159, &MainWindow::previousEnabled, 1, {"Previous"}},
      {40006, 88, 159, &MainWindow::nextEnabled, 1, {"Next"}},
      {40012, 148, 112, &MainWindow::playLit, 0, {"OpenFile"}},
      {40009, 129, 134, &MainWindow::playLit, 0, {"OpenSettings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    window().calls.clear();
    // The flag is set through a pointer to member before the tap and reset to 0 afterwards, so no
    // case leaks into the next. Play, pause, stop and previous each act only in the state shown,
    // while open and settings act with playLit at 0.
    window().*c.flag = c.flagValue;
    Tap(c.x, c.y);
    EXPECT_EQ(window().calls, c.calls);
    window().*c.flag = 0;
  }
  // While a song is paused, the lit play button resumes it.
  window().calls.clear();
  window().playLit = 1;
  window().paused = true;
  // With playLit set and `paused` true, the tap calls Play, where the table's first case (playLit
  // 1, not paused) called nothing.
  Tap(91, 130);
  EXPECT_EQ(window().calls, std::vector<std::string>{"Play"});
  window().playLit = 0;
  window().paused = false;
}

TEST_F(MainWindowTest, RepeatAndRandomToggleAndShowTheirColumn) {
  const layout::Sprite& repeat = *layout::SpriteOf(40007);
  // Each tap flips repeat between 1 and 0 and draws the set or clear column of its sprite.
  // SetButtonState sets random directly.
  Tap(118, 159);
  EXPECT_EQ(window().repeat, 1);
  EXPECT_TRUE(Shows(40007, repeat.setX, repeat.setY));
  Tap(118, 159);
  EXPECT_EQ(window().repeat, 0);
  EXPECT_TRUE(Shows(40007, repeat.clearX, repeat.clearY));
  Tap(142, 159);
  EXPECT_EQ(window().random, 1);
  window().SetButtonState(40008, 0);
  EXPECT_EQ(window().random, 0);
}

TEST_F(MainWindowTest, KnobFollowsThePenAndArrowsStepAtOnce) {
  // The press at 186,140 records nothing. The move and the release each report their point. The
  // channel arrows act on the press without capture, and the column's middle at 198,38 steps
  // nothing.
  Pen(WM_LBUTTONDOWN, 186, 140);
  Pen(WM_MOUSEMOVE, 170, 127);
  Pen(WM_LBUTTONUP, 186, 110);
  EXPECT_EQ(window().calls, (std::vector<std::string>{"SetVolumeAt 170,127", "SetVolumeAt 186,110"}));
  window().calls.clear();
  Pen(WM_LBUTTONDOWN, 198, 35);
  EXPECT_EQ(GetCapture(), nullptr);
  Pen(WM_LBUTTONUP, 198, 35);
  Pen(WM_LBUTTONDOWN, 198, 40);
  Pen(WM_LBUTTONUP, 198, 40);
  Pen(WM_LBUTTONDOWN, 198, 38);
  Pen(WM_LBUTTONUP, 198, 38);
  EXPECT_EQ(window().calls, (std::vector<std::string>{"StepChannel 1", "StepChannel -1"}));
}

TEST_F(MainWindowTest, FrameDragsTheWindowButCornerAndDisplayDoNot) {
  auto place = [] {
    RECT r{};
    GetWindowRect(window().window, &r);
    return std::pair{r.left, r.top};
  };
  // Presses that must not drag: the corner area, the display.
  for (auto [x, y] : {std::pair{205, 10}, std::pair{100, 50}}) {
    // The corner and the display take the capture, but moving the pen must leave the window at
    // 0,0.
    Pen(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(GetCapture(), window().window);
    Pen(WM_MOUSEMOVE, x + 10, y + 20);
    Pen(WM_LBUTTONUP, x + 10, y + 20);
    EXPECT_EQ(place(), (std::pair{0, 0}));
  }
  EXPECT_TRUE(window().calls.empty());

  Pen(WM_LBUTTONDOWN, 5, 5);
  // Moving from 5,5 to 15,25 shifts the window by 10,20.
  Pen(WM_MOUSEMOVE, 15, 25);
  EXPECT_EQ(place(), (std::pair{10, 20}));
  // The pen's client position is back near the origin after the move.
  Pen(WM_LBUTTONUP, 8, 5);
  EXPECT_EQ(place(), (std::pair{13, 20}));
  EXPECT_EQ(window().windowX, 13);
}

TEST_F(MainWindowTest, PlayCommandWaitsHalfASecond) {
  const DWORD before = GetTickCount();
  // Measured with GetTickCount, the play command returns only after at least 500 ms. Command 40004
  // maps to SongEnded, and 40099 calls nothing.
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, 40001, 0), 0);
  EXPECT_GE(GetTickCount() - before, 500u);
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, 40002, 0), 0);
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, 40003, 0), 0);
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, 40004, 0), 0);
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, 40099, 0), 0);
  EXPECT_EQ(window().calls, (std::vector<std::string>{"Play", "Pause", "Stop", "SongEnded"}));
}

// Last: closing releases the surfaces.
TEST_F(MainWindowTest, CloseCommandStopsAndStoresThePlace) {
  // This test runs last because closing releases the back buffer. IDCANCEL answers 1, calls Stop,
  // stores the place 31,42 in the settings and posts WM_QUIT.
  SetWindowPos(window().window, nullptr, 31, 42, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(SendMessageW(window().window, WM_COMMAND, IDCANCEL, 0), 1);
  EXPECT_EQ(window().calls, std::vector<std::string>{"Stop"});
  LONG left = 0, top = 0;
  SettingsKey().ReadDword(settings::kLeft, left);
  SettingsKey().ReadDword(settings::kTop, top);
  EXPECT_EQ(left, 31);
  EXPECT_EQ(top, 42);
  EXPECT_EQ(window().backBuffer, nullptr);
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace

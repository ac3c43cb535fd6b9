// Scripted pen and keys reaching the right window in its client coordinates: the window
// under the pen, the capture, double taps, keys with shift, text, press, caption buttons,
// bad script lines reported by number, quit ending the starting thread's message loop, and
// waits holding the lines after them until what they name happens, or failing the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ce/files.h"
#include "ce/threads.h"
#include "ce/windows.h"
#include "script/script.h"

namespace {

const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  int x, y;  // client coordinates from lParam, for pen messages
  SHORT shift;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
// How far a test has gone when each WM_CLOSE comes.
int stage = 0;
std::vector<int> closedAt;

bool IsInput(UINT message) {
  return (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK) ||
         message == WM_CLOSE || message == WM_COMMAND;
}

LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsInput(message)) {
    const bool pen = message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK;
    seen.push_back({window, message, message == WM_CLOSE ? 0 : wParam, pen ? static_cast<SHORT>(LOWORD(lParam)) : 0,
                    pen ? static_cast<SHORT>(HIWORD(lParam)) : 0, GetKeyState(VK_SHIFT)});
    if (message == WM_LBUTTONDOWN && GetWindowLongW(window, GWL_ID) == 0) SetCapture(window);
    if (message == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
    if (message == WM_CLOSE) {
      closedAt.push_back(stage);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles this thread's messages until `done` holds; false when 10 s pass first.
template <class Done>
bool PumpUntil(Done done) {
  const DWORD begun = GetTickCount();
  MSG message;
  do {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    Sleep(1);
  } while (GetTickCount() - begun < 10000);
  return false;
}

// Runs a script on the real clock while this thread handles its windows' messages.
void RunScript(const std::string& text) {
  HANDLE script = ce::StartScript(text, GetTickCount(), "test script");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(script, 0) != WAIT_TIMEOUT; }));
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  CloseHandle(script);
}

class ScriptInput : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW plain{};
    plain.lpfnWndProc = Recorder;
    plain.lpszClassName = u"Plain";
    ASSERT_NE(RegisterClassW(&plain), 0);
    WNDCLASSW taps = plain;
    taps.style = CS_DBLCLKS;
    taps.lpszClassName = u"DoubleTaps";
    ASSERT_NE(RegisterClassW(&taps), 0);
  }
  void SetUp() override {
    seen.clear();
    closedAt.clear();
    stage = 0;
  }
  void TearDown() override {
    for (HWND window : windows_) DestroyWindow(window);
  }
  HWND Create(LPCWSTR cls, LPCWSTR text, DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND parent = nullptr,
              int id = 0) {
    HWND window = CreateWindowExW(exStyle, cls, text, style, x, y, w, h, parent,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (!parent) windows_.push_back(window);
    return window;
  }
  std::vector<HWND> windows_;
};

TEST_F(ScriptInput, PenGoesToTheWindowUnderItThenToTheCapture) {
  HWND below = Create(u"Plain", u"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  HWND above = Create(u"Plain", u"", WS_POPUP | WS_VISIBLE, 0, 50, 40, 100, 100);
  RunScript(
      "0 tap 60 50\n"         // `above` lies on top here
      "0 down 10 20\n"        // only `below` is here: it comes to the front and takes the capture
      "150 move 120 90\n"     // over `above` only, but the capture holds
      "300 up -3 2\n"         // off every window: client coordinates go negative
      "450 move 120 90\n");   // no pen down, no capture: hover over `above`
  EXPECT_EQ(seen, (std::vector<Seen>{{above, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10, 0},
                                     {above, WM_LBUTTONUP, 0, 10, 10, 0},
                                     {below, WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, 0},
                                     {below, WM_MOUSEMOVE, MK_LBUTTON, 120, 90, 0},
                                     {below, WM_LBUTTONUP, 0, -3, 2, 0},
                                     {above, WM_MOUSEMOVE, 0, 70, 50, 0}}));
  EXPECT_EQ(GetForegroundWindow(), below) << "a tap brings its window to the front";
}

TEST_F(ScriptInput, DoubleTapsOnlyForClassesThatAskAndChildCoordinates) {
  HWND parent = Create(u"Plain", u"", WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 100);
  HWND plain = Create(u"Plain", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 50, parent, 1);
  HWND taps = Create(u"DoubleTaps", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 100, 0, 50, 50, parent, 2);
  RunScript(
      "0 tap 110 110\n0 tap 111 111\n"   // plain: two presses
      "0 tap 210 110\n0 tap 212 112\n"   // taps: a double tap, inside its border
      "0 tap 210 110\n"                  // a third tap starts anew
      "0 tap 230 130\n");                // too far from the last: a press
  std::vector<std::pair<HWND, UINT>> presses;
  for (const Seen& s : seen)
    if (s.message != WM_LBUTTONUP) presses.push_back({s.window, s.message});
  EXPECT_EQ(presses, (std::vector<std::pair<HWND, UINT>>{{plain, WM_LBUTTONDOWN},
                                                         {plain, WM_LBUTTONDOWN},
                                                         {taps, WM_LBUTTONDOWN},
                                                         {taps, WM_LBUTTONDBLCLK},
                                                         {taps, WM_LBUTTONDOWN},
                                                         {taps, WM_LBUTTONDOWN}}));
  EXPECT_EQ(seen[4].x, 9) << "client coordinates start inside the child's border";
  EXPECT_EQ(seen[4].y, 9);
  EXPECT_EQ(seen[6].x, 11);
}

TEST_F(ScriptInput, KeysAndTextGoToTheFocusWithTheShiftState) {
  HWND top = Create(u"Plain", u"", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  HWND edit = Create(u"Plain", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 20, top, 3);
  SetFocus(edit);
  RunScript("0 key shift+a\n0 key Return\n0 text あa\n");
  const SHORT down = static_cast<SHORT>(0x8000);
  std::vector<Seen> expected{{edit, WM_KEYDOWN, VK_SHIFT, 0, 0, down},  {edit, WM_KEYDOWN, 'A', 0, 0, down},
                             {edit, WM_CHAR, u'A', 0, 0, down},        {edit, WM_KEYUP, 'A', 0, 0, down},
                             {edit, WM_KEYUP, VK_SHIFT, 0, 0, 0},      {edit, WM_KEYDOWN, VK_RETURN, 0, 0, 0},
                             {edit, WM_CHAR, u'\r', 0, 0, 0},          {edit, WM_KEYUP, VK_RETURN, 0, 0, 0},
                             {edit, WM_CHAR, u'あ', 0, 0, 0},          {edit, WM_CHAR, u'a', 0, 0, 0}};
  for (Seen& s : seen) s.shift &= down;  // the toggle bit is not the point here
  EXPECT_EQ(seen, expected);

  // A disabled window takes no input.
  seen.clear();
  EnableWindow(top, FALSE);
  RunScript("0 key Escape\n0 tap 10 10\n");
  EXPECT_TRUE(seen.empty());
}

TEST_F(ScriptInput, PressTapsTheChildWithTheTextOrTheCaptionButtons) {
  HWND dialog = Create(u"Plain", u"設定", WS_CAPTION | WS_VISIBLE, WS_EX_CAPTIONOKBTN, 20, 20, 200, 120);
  HWND button = Create(u"Plain", u"キャンセル", WS_CHILD | WS_VISIBLE, 0, 10, 10, 60, 20, dialog, 2);
  SetForegroundWindow(dialog);
  // Spaced out, as posted messages come before pen input.
  RunScript("0 press キャンセル\n200 press OK\n400 press ×\n600 close\n");
  std::vector<std::pair<HWND, UINT>> got;
  for (const Seen& s : seen) got.push_back({s.window, s.message});
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{button, WM_LBUTTONDOWN},
                                                     {button, WM_LBUTTONUP},
                                                     {dialog, WM_COMMAND},
                                                     {dialog, WM_CLOSE},
                                                     {dialog, WM_CLOSE}}));
  EXPECT_EQ(seen[0].x, 30);
  EXPECT_EQ(seen[0].y, 10);
  EXPECT_EQ(seen[2].wParam, MAKEWPARAM(IDOK, BN_CLICKED));
}

// Each wait lets its close through only once the test has made its condition hold; a wait
// that did not hold would let the close come during the pause before that step.
TEST_F(ScriptInput, WaitsHoldTheLinesAfterThemUntilTheirConditionHolds) {
  HWND window = Create(u"Plain", u"Starting", WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 100);
  SetForegroundWindow(window);
  setenv("CE_COM2", "null", 1);
  unsetenv("CE_MESSAGEBOX");  // the box waits for the script's answer
  HANDLE port = CreateFileW(u"COM2:", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  HANDLE script = ce::StartScript(
      "0 wait window Ready\n0 close\n"
      "0 wait title Passing by\n0 close\n"  // a title event, though the title changes again
      "0 wait writes COM2: 2\n0 close\n"
      "0 wait messagebox Sure?\n0 press OK\n2000 close\n",  // the close ends a box the press missed
      GetTickCount(), "waits");
  ASSERT_NE(script, nullptr);
  const auto pause = [] { PumpUntil([begun = GetTickCount()] { return GetTickCount() - begun >= 300; }); };
  const auto closes = [](size_t count) { return PumpUntil([count] { return closedAt.size() >= count; }); };
  const BYTE note[] = {0x90, 0x3C, 0x64};
  DWORD written = 0;

  pause();
  stage = 1;
  SetWindowTextW(window, u"Ready");
  ASSERT_TRUE(closes(1));
  pause();
  stage = 2;
  SetWindowTextW(window, u"Passing by");
  SetWindowTextW(window, u"Starting");
  ASSERT_TRUE(closes(2));
  pause();
  stage = 3;
  WriteFile(port, note, sizeof note, &written, nullptr);
  pause();
  stage = 4;
  WriteFile(port, note, sizeof note, &written, nullptr);
  ASSERT_TRUE(closes(3));
  EXPECT_EQ(MessageBoxW(window, u"Sure?", u"Question", MB_OKCANCEL), IDOK) << "pressed once the box was up";
  EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(script, 0) != WAIT_TIMEOUT; }));
  closedAt.resize(3);
  EXPECT_EQ(closedAt, (std::vector<int>{1, 2, 4}));
  CloseHandle(script);
  CloseHandle(port);
}

TEST(ScriptLines, BadLinesAreReportedByNumberAndSkipped) {
  testing::internal::CaptureStderr();
  HANDLE script = ce::StartScript(
      "# a comment\n"
      "\n"
      "10 jump 1 2\n"
      "ten tap 1 2\n"
      "20 tap 1\n"
      "30 key Hyper\n"
      "40 close now\n"
      "50 move 3 4\n"
      "60 wait for Godot\n"
      "70 wait writes COM5: 1\n"
      "80 wait writes COM1: 0\n"
      "90 wait window\n",
      GetTickCount(), "bad.script");
  ASSERT_NE(script, nullptr) << "the good line still runs";
  WaitForSingleObject(script, INFINITE);
  CloseHandle(script);
  const std::string errors = testing::internal::GetCapturedStderr();
  for (const char* line : {"bad.script:3:", "bad.script:4:", "bad.script:5:", "bad.script:6:", "bad.script:7:",
                           "bad.script:9:", "bad.script:10:", "bad.script:11:", "bad.script:12:"})
    EXPECT_NE(errors.find(line), std::string::npos) << line << " in:\n" << errors;
  for (const char* line : {"bad.script:1:", "bad.script:2:", "bad.script:8:"})
    EXPECT_EQ(errors.find(line), std::string::npos) << line;
  EXPECT_EQ(ce::StartScript("# nothing to do\n", GetTickCount(), "empty"), nullptr);
}

TEST(ScriptLines, QuitEndsTheStartingThreadsLoopSoTheProgramLeavesThroughItsEnd) {
  // A fresh process rather than a fork of this one and its threads, whose locks a fork may
  // copy held.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
        HANDLE script = ce::StartScript("0 quit\n", GetTickCount(), "quit");
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        WaitForSingleObject(script, INFINITE);
        std::exit(msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 3);
      },
      testing::ExitedWithCode(0), "exit handlers ran");
}

TEST(ScriptLines, AWaitThatRunsOutEndsTheProgramWithItsOwnStatus) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ce::UseVirtualClock(0);
        CloseHandle(ce::StartScript("0 wait window Never shown\n0 quit\n", GetTickCount(), "never"));
        ce::WaitForVirtualClockWaiters(1);  // the wait has looked once and sleeps
        ce::AdvanceVirtualClock(ce::script::kWaitLimit);
        std::this_thread::sleep_for(std::chrono::seconds(10));  // the run has failed long before
        std::exit(0);
      },
      testing::ExitedWithCode(124), "never:1: wait");
}

}  // namespace

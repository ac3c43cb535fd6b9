// Windows: creation and destruction order, stale handles, subclassing, window longs and
// text, classes, and the event log lines for top-level windows and message boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ce/events.h"
#include "ce/files.h"
#include "ce/gdi.h"
#include "ce/messages.h"
#include "ce/text.h"
#include "ce/threads.h"
#include "ce/windows.h"

namespace {

// One recorded message: the window it reached and the message number. The defaulted == lets whole
// vectors of calls be compared in one check.
struct Call {
  HWND window;
  UINT message;
  bool operator==(const Call&) const = default;
};
// RecordingProcedure appends only the four creation and destruction messages, in the order they
// arrive.
std::vector<Call> calls;
// RecordingProcedure answers these to WM_CREATE and WM_NCCREATE; SetUp resets them to 0 and TRUE,
// which let creation go ahead, so a refusal set by one test does not carry over to the next.
LRESULT createAnswer = 0;
BOOL ncCreateAnswer = TRUE;
// When set, the next WM_DESTROY notes whether this window still exists and then clears the handle,
// so the check runs only once.
HWND childDuringParentDestroy = nullptr;
bool childAliveDuringParentDestroy = false;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE || message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) {
    calls.push_back({window, message});
  }
  if (message == WM_NCCREATE && !ncCreateAnswer) return FALSE;
  // Returns without calling DefWindowProcW: 0 lets the creation finish, and -1 makes
  // CreateWindowExW fail.
  if (message == WM_CREATE) return createAnswer;
  if (message == WM_DESTROY && childDuringParentDestroy) {
    childAliveDuringParentDestroy = IsWindow(childDuringParentDestroy);
    childDuringParentDestroy = nullptr;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class MessagesWindows : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    createAnswer = 0;
    ncCreateAnswer = TRUE;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.lpszClassName = u"Recorder";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    // Drops any observer a test installed, so a lambda holding references to a finished test's
    // locals is not called again.
    ce::SetEventObserver({});
    UnregisterClassW(u"Recorder", nullptr);
  }

  // Every window gets position (1, 2) and size 30 × 40; for a child, the id passed in the menu
  // argument becomes its GWL_ID, as 1019 shows later.
  static HWND Create(LPCWSTR title, DWORD style = WS_POPUP, HWND parent = nullptr, int id = 0, LPVOID param = nullptr) {
    return CreateWindowExW(0, u"Recorder", title, style, 1, 2, 30, 40, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, param);
  }
};

TEST_F(MessagesWindows, CreationAndDestructionOrder) {
  HWND parent = Create(u"parent", WS_OVERLAPPED);
  ASSERT_NE(parent, nullptr);
  HWND child = Create(u"child", WS_CHILD, parent, 7);
  ASSERT_NE(child, nullptr);
  // The parent's two creation messages come before the child's because the child is created only
  // after the parent's Create has returned.
  EXPECT_EQ(calls, (std::vector<Call>{{parent, WM_NCCREATE}, {parent, WM_CREATE}, {child, WM_NCCREATE}, {child, WM_CREATE}}));
  calls.clear();
  childDuringParentDestroy = child;
  EXPECT_TRUE(DestroyWindow(parent));
  // WM_DESTROY reaches the parent first and then the child; WM_NCDESTROY reaches the child first
  // and then the parent.
  EXPECT_EQ(calls, (std::vector<Call>{{parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_TRUE(childAliveDuringParentDestroy) << "children exist while the parent handles WM_DESTROY";
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(MessagesWindows, CreateStructAndRefusedCreations) {
  // Static, so the captureless lambda can convert to a WNDPROC and still store into it; a copy is
  // kept because the test reads it after CreateWindowExW returns.
  static CREATESTRUCTW seen;
  static auto capture = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTW*>(lParam);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = capture;
  windowClass.lpszClassName = u"Capture";
  const ATOM atom = RegisterClassW(&windowClass);
  int param = 0;
  // A class may be named by its atom.
  HWND window = CreateWindowExW(WS_EX_TOPMOST, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), u"t",
                                WS_POPUP, 1, 2, 30, 40, nullptr, nullptr, nullptr, &param);
  ASSERT_NE(window, nullptr);
  // lpCreateParams carries the last argument of CreateWindowExW unchanged.
  EXPECT_EQ(seen.lpCreateParams, &param);
  EXPECT_EQ((std::vector<int>{seen.x, seen.y, seen.cx, seen.cy}), (std::vector<int>{1, 2, 30, 40}));
  EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
  DestroyWindow(window);
  // A lowercase name still finds the class "Capture", because class names compare without regard
  // to case.
  UnregisterClassW(u"capture", nullptr);

  createAnswer = -1;  // WM_CREATE refuses: the window is destroyed again
  EXPECT_EQ(Create(u"refused"), nullptr);
  // The refused window still receives all four messages, NCCREATE, CREATE, DESTROY, NCDESTROY, so
  // calls[2] is WM_DESTROY and calls[0] holds the handle that briefly existed.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(calls[0].window));
  calls.clear();
  createAnswer = 0;
  ncCreateAnswer = FALSE;  // WM_NCCREATE refuses: only WM_NCDESTROY follows
  EXPECT_EQ(Create(u"refused"), nullptr);
  // Only WM_NCCREATE and WM_NCDESTROY are recorded: no WM_CREATE is sent and no WM_DESTROY
  // follows.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].message, static_cast<UINT>(WM_NCDESTROY));

  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_EQ(Create(u"orphan", WS_CHILD), nullptr) << "a child needs a parent";
}

TEST_F(MessagesWindows, StaleHandlesAreRefused) {
  HWND window = Create(u"gone");
  ASSERT_TRUE(DestroyWindow(window));
  WCHAR text[8] = u"x";
  // None of these handles names a live window: one was just destroyed, and two are arbitrary
  // values. Each call below must refuse them and reach no procedure.
  const HWND stale[] = {window, reinterpret_cast<HWND>(0x12345), reinterpret_cast<HWND>(~uintptr_t{0})};
  for (HWND handle : stale) {
    // Clearing the error first shows that DestroyWindow itself set it.
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(SendMessageW(handle, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(handle, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowTextW(handle, u"new"));
    EXPECT_EQ(GetWindowTextW(handle, text, 8), 0);
    EXPECT_EQ(GetWindowLongPtrW(handle, GWLP_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtrW(handle, GWLP_USERDATA, 5), 0);
    EXPECT_EQ(GetParent(handle), nullptr);
    EXPECT_EQ(DefWindowProcW(handle, WM_CLOSE, 0, 0), 0);
    MSG message{handle, WM_USER, 0, 0, 0, {}};
    EXPECT_EQ(DispatchMessageW(&message), 0);
  }
}

LRESULT Original(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}
// Holds the procedure that Subclass replaced; it is set from the return value of SetWindowLongPtrW
// before the next message is sent.
WNDPROC previous;
LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Original answers 1 to WM_USER, so after subclassing the window answers 10 + 1 = 11.
  if (message == WM_USER) return 10 + CallWindowProcW(previous, window, message, wParam, lParam);
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

TEST_F(MessagesWindows, SubclassingThroughTheWindowProcedureLong) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Original;
  windowClass.lpszClassName = u"Original";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, u"Original", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 1);
  // SetWindowLongPtrW returns the procedure it replaced, here the class procedure Original.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  EXPECT_EQ(previous, Original);
  EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 11);
  EXPECT_TRUE(SetWindowTextW(window, u"passed on"));  // reaches DefWindowProcW through both
  WCHAR text[16];
  // "passed on" has 9 characters; the count leaves out the terminator.
  EXPECT_EQ(GetWindowTextW(window, text, 16), 9);
  EXPECT_EQ(std::u16string(text), u"passed on");
  // A 32-bit long cannot carry the procedure on this host: refused, nothing changed.
  EXPECT_EQ(SetWindowLongW(window, GWL_WNDPROC, 1234), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongW(window, GWL_WNDPROC), 0);
  // The pointer-sized read still gives Subclass, so the refused 32-bit call changed nothing.
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
  DestroyWindow(window);
  UnregisterClassW(u"Original", nullptr);
}

TEST_F(MessagesWindows, WindowLongsTextAndTree) {
  HWND parent = Create(u"Parent", WS_OVERLAPPED);
  HWND child = Create(u"c", WS_CHILD | WS_VISIBLE, parent, 1019);
  HWND popup = Create(u"p", WS_POPUP, parent);
  EXPECT_EQ(GetWindowLongW(child, GWL_ID), 1019);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(GetWindowLongW(child, GWL_USERDATA), 0);
  // The old user data is 0, so a return of 0 alone is ambiguous; ERROR_SUCCESS tells it apart from
  // a failure. 1 << 40 needs more than 32 bits.
  EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, LONG_PTR{1} << 40), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), LONG_PTR{1} << 40);
  EXPECT_EQ(SetWindowLongW(child, GWL_EXSTYLE, WS_EX_CLIENTEDGE), 0);
  EXPECT_EQ(GetWindowLongW(child, GWL_EXSTYLE), WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetWindowLongW(child, 12345), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  EXPECT_EQ(GetParent(child), parent);
  // WS_POPUP with a parent argument makes that window the owner, and GetParent answers the owner.
  EXPECT_EQ(GetParent(popup), parent) << "a pop-up answers its owner";
  EXPECT_EQ(GetParent(parent), nullptr);

  EXPECT_EQ(GetWindowTextLengthW(parent), 6);
  WCHAR small[4];
  // A 4-character buffer holds 3 characters and the terminator, so "Parent" comes back as "Par"
  // with a count of 3.
  EXPECT_EQ(GetWindowTextW(parent, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Par");
  // Class and title both match without regard to case, and a null class matches any class.
  EXPECT_EQ(FindWindowW(u"recorder", u"PARENT"), parent);
  EXPECT_EQ(FindWindowW(nullptr, u"Parent"), parent);
  EXPECT_EQ(FindWindowW(u"Recorder", u"c"), nullptr) << "child windows are not searched";

  EXPECT_FALSE(UnregisterClassW(u"Recorder", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  WNDCLASSW again{};
  again.lpfnWndProc = RecordingProcedure;
  again.lpszClassName = u"RECORDER";
  // "RECORDER" collides with the registered "Recorder", because class names ignore case.
  EXPECT_EQ(RegisterClassW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  // WM_CLOSE's default destroys the window, with its child and owned windows.
  SendMessageW(parent, WM_CLOSE, 0, 0);
  for (HWND window : {parent, child, popup}) EXPECT_FALSE(IsWindow(window));
}

TEST_F(MessagesWindows, DestroyOnlyFromTheOwningThread) {
  static HWND window;
  window = Create(u"mine");
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
    // The worker's exit code carries the error from DestroyWindow; `window` is static so that the
    // captureless lambda can reach it.
    return DestroyWindow(window) ? 0 : GetLastError();
  }, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

std::string Hex(HWND window) {
  char text[32];
  // Lowercase hex with no prefix, matching how the event log writes window handles.
  snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)));
  return text;
}

TEST_F(MessagesWindows, EventLogLines) {
  char path[] = "/tmp/messages-events-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  // Only the path is needed, for CE_EVENTS, so the descriptor is closed at once.
  close(file);
  setenv("CE_EVENTS", path, 1);
  setenv("CE_MESSAGEBOX", "auto", 1);  // the boxes answer at once
  std::vector<std::u16string> observed;
  ce::SetEventObserver([&](const std::u16string& line) { observed.push_back(line); });

  HWND window = Create(u"Melodeck v2.00");
  // A child window gets no create line, and its title change is not logged either: `expected`
  // holds neither.
  HWND child = Create(u"child", WS_CHILD, window);
  SetWindowTextW(child, u"not logged");
  SetWindowTextW(window, u"Melodeck ver.2.00");
  SetWindowTextW(window, u"Melodeck ver.2.00");  // no change, no line
  // The newline and tab in the text appear in the log as \n and \t, so each event stays on one
  // tab-separated line.
  EXPECT_EQ(MessageBoxW(window, u"一行目\n二行目\tタブ", u"エラー", MB_ICONEXCLAMATION), IDOK);
  EXPECT_EQ(MessageBoxW(window, u"q", u"確認", MB_YESNO | MB_ICONQUESTION), IDYES);
  DestroyWindow(window);
  // Cleared after the destroy so the destroy line is still written, and later tests do not write
  // to this file.
  unsetenv("CE_EVENTS");

  // The window is already destroyed; Hex only formats the old handle value.
  const std::string hex = Hex(window);
  const std::vector<std::string> expected = {
      "create\t" + hex + "\tRecorder\tMelodeck v2.00",
      "title\t" + hex + "\tMelodeck ver.2.00",
      "messagebox\tエラー\t一行目\\n二行目\\tタブ",
      "messagebox\t確認\tq",
      "destroy\t" + hex,
  };
  std::ifstream log(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(observed.size(), expected.size());
  // The observer receives the same lines in UTF-16; converting them to UTF-8 lets them be compared
  // with the lines in the file.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ce::Utf8FromUtf16(observed[i]), expected[i]);
  unlink(path);
}

// A caption too long for its bar shows as much of the title as fits, then "…", all of it
// left of the close box: the bar reads as the same title cut short and ended with "…", drawn
// in full on a window wide enough for it.
TEST(WindowCaption, ATitleTooLongEndsInAnEllipsisBeforeTheCloseBox) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"CaptionTest";
  RegisterClassW(&windowClass);
  const auto make = [](const std::u16string& title, int width) {
    return CreateWindowExW(0, u"CaptionTest", title.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, width, 60,
                           nullptr, nullptr, nullptr, nullptr);
  };
  // Takes rows 1 to 14 for columns 0 to width - 1, so the pixel at column x of row y is at index
  // (y - 1) * width + x.
  const auto bar = [](HWND window, int width) {
    std::vector<COLORREF> pixels;
    HDC dc = GetWindowDC(window);
    for (int y = 1; y < 15; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
  };
  constexpr int kWidth = 120;
  std::u16string longTitle;
  for (int i = 0; i < 30; ++i) longTitle += u"曲";
  HWND narrow = make(longTitle, kWidth);
  ASSERT_NE(narrow, nullptr);
  // Where the close box starts: along the bar's middle row, leftwards from the frame past the
  // bar's blue (if any) and the box, to the blue again.
  constexpr COLORREF kBar = RGB(0, 0, 128);
  HDC dc = GetWindowDC(narrow);
  // Scans row 8 leftwards, starting one pixel in from the right edge. For example, with bar blue
  // at column 118 and the box spanning 104 to 117, the first loop stops at 117, the second at 103,
  // and the ++ gives 104.
  int closeLeft = kWidth - 2;
  while (closeLeft > 0 && GetPixel(dc, closeLeft, 8) == kBar) --closeLeft;
  while (closeLeft > 0 && GetPixel(dc, closeLeft, 8) != kBar) --closeLeft;
  ++closeLeft;
  ReleaseDC(narrow, dc);
  // Requires the box to start in the right half, which rules out a scan that ran all the way to 0.
  ASSERT_GT(closeLeft, kWidth / 2);
  const std::vector<COLORREF> shown = bar(narrow, closeLeft);
  DestroyWindow(narrow);

  int matches = 0;
  // Each kept prefix plus "…" is drawn in full on a 1000-pixel-wide window and compared with the
  // cut-down bar.
  for (int kept = 0; kept < 30; ++kept) {
    HWND wide = make(longTitle.substr(0, kept) + u"…", 1000);
    const std::vector<COLORREF> full = bar(wide, 1000);
    DestroyWindow(wide);
    // The same pixels before the close box, and nothing of the title past it.
    bool same = true;
    for (int y = 0; y < 14 && same; ++y) {
      for (int x = 0; x < 1000 && same; ++x) {
        const COLORREF p = full[static_cast<size_t>(y) * 1000 + x];
        // Left of closeLeft, `shown` has rows closeLeft wide, hence index y * closeLeft + x; from
        // closeLeft onwards, any white pixel counts as title reaching past the close box.
        same = x < closeLeft ? p == shown[static_cast<size_t>(y) * closeLeft + x] : p != RGB(255, 255, 255);
      }
    }
    matches += same;
  }
  // Exactly one prefix length may reproduce the shortened caption.
  EXPECT_EQ(matches, 1);
}

}  // namespace

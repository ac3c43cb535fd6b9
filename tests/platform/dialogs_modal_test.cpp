// Modal dialogs and message boxes: the owner disabled while they run and given back after,
// EndDialog's result, loops nested two deep (a message box over a dialog over a window),
// WM_QUIT inside a modal loop, and message boxes answered by a script's press and keys, at
// once with CE_MESSAGEBOX=auto, and logged; the default border following the focus.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ce/events.h"
#include "ce/files.h"
#include "ce/threads.h"
#include "dialogs_fixture.h"

namespace {

using dialogs_test::AsTemplate;
using dialogs_test::Template;

// Waits, on a thread of its own, for a shown and enabled foreground window with this
// caption; runs `look` on it, then the script action (a press or a key) as a person would.
std::thread AnswerWhenShown(std::u16string caption, std::string action, std::function<void(HWND)> look = nullptr) {
  return std::thread([=] {
    for (int tries = 0; tries < 5000; ++tries, Sleep(1)) {
      HWND shown = GetForegroundWindow();
      char16_t text[64] = {};
      if (!shown || !IsWindowVisible(shown) || !IsWindowEnabled(shown) || !GetWindowTextW(shown, text, 64) ||
          caption != text)
        continue;
      if (look) look(shown);
      HANDLE script = ce::StartScript("0 " + action + "\n", GetTickCount(), "answer");
      WaitForSingleObject(script, INFINITE);
      CloseHandle(script);
      return;
    }
    ADD_FAILURE() << "nothing to answer with " << action;
  });
}

LRESULT Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The settings-like dialog: its "更新" button asks a question in a message box and ends
// the dialog with the answer.
struct Observed {
  std::atomic<bool> ownerEnabledDuringDialog{true};
  std::atomic<bool> ownerEnabledDuringBox{true};
  std::atomic<bool> dialogEnabledDuringBox{true};
  bool dialogForegroundAfterBox = false;
};
Observed* observed = nullptr;

INT_PTR AskingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_COMMAND || LOWORD(wParam) != 1) return FALSE;
  observed->ownerEnabledDuringDialog = IsWindowEnabled(GetParent(dialog)) != FALSE;
  const int answer = MessageBoxW(dialog, u"保存しますか", u"確認", MB_YESNO | MB_ICONQUESTION);
  observed->dialogForegroundAfterBox = GetForegroundWindow() == dialog && IsWindowEnabled(dialog);
  EndDialog(dialog, answer);
  return TRUE;
}

class DialogsModal : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(dialogs_test::SetUpSuite(u"Plain", Plain));
  }
  void SetUp() override {
    main = CreateWindowExW(0, u"Plain", u"Melodeck", WS_POPUP | WS_VISIBLE, 0, 0, 240, 177, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(main, nullptr);
    observed = &seen;
  }
  void TearDown() override { DestroyWindow(main); }
  HWND main = nullptr;
  Observed seen;
};

TEST_F(DialogsModal, MessageBoxOverDialogOverWindowNestsAndGivesBackTheOwners) {
  const auto bytes = Template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 135, 125, u"設定",
                              {{u"BUTTON", u"更新", 1, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 2, 111, 80, 14}});
  std::thread answer([&] {
    AnswerWhenShown(u"設定", "press 更新").join();
    AnswerWhenShown(u"確認", "press いいえ", [&](HWND box) {
      seen.ownerEnabledDuringBox = IsWindowEnabled(main) != FALSE;
      seen.dialogEnabledDuringBox = IsWindowEnabled(GetParent(box)) != FALSE;
    }).join();
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), main, AskingDialog, 0), IDNO);
  answer.join();
  EXPECT_FALSE(seen.ownerEnabledDuringDialog);
  EXPECT_FALSE(seen.ownerEnabledDuringBox);
  EXPECT_FALSE(seen.dialogEnabledDuringBox);
  EXPECT_TRUE(seen.dialogForegroundAfterBox);
  // Both loops are over: the window takes input again and the dialogs are gone.
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetForegroundWindow(), main);
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"設定"), nullptr);
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"確認"), nullptr);
}

INT_PTR Quitting(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) PostQuitMessage(5);
  return FALSE;
}

TEST_F(DialogsModal, QuitEndsTheModalLoopAndReachesTheCallersLoop) {
  const auto bytes = Template(WS_POPUP, 0, 0, 50, 50, u"終了", {});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), main, Quitting, 0), 0);
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"終了"), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(DialogsModal, MessageBoxesAnswerByButtonAndKey) {
  struct Case {
    UINT type;
    const char* action;
    int answer;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONEXCLAMATION, "press OK", IDOK}, {MB_YESNO | MB_ICONQUESTION, "press はい", IDYES},
      {MB_YESNO, "press いいえ", IDNO},              {MB_YESNO, "key Escape", IDNO},
      {MB_OK | MB_ICONINFORMATION, "key Escape", IDOK}, {MB_YESNO, "key Return", IDYES},
      {MB_OKCANCEL, "press ×", IDCANCEL},             {MB_YESNOCANCEL, "key Escape", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::thread answer = AnswerWhenShown(u"質問", c.action);
    EXPECT_EQ(MessageBoxW(main, u"一行目\n二行目はとても長い日本語の文章なので箱の幅では折り返されます", u"質問", c.type),
              c.answer);
    answer.join();
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

// The default border follows the focused push button: after Tab it is on "いいえ" alone,
// and Enter answers that button.
TEST_F(DialogsModal, TheDefaultBorderFollowsTheFocusedButton) {
  const auto isDefault = [](HWND box, int id) {
    return (GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  };
  std::atomic<bool> yesAtFirst{false}, noAfterTab{false}, yesAfterTab{true};
  std::thread answer = AnswerWhenShown(u"質問", "key Tab", [&](HWND box) { yesAtFirst = isDefault(box, IDYES); });
  std::thread enter([&] {
    answer.join();
    HWND box = nullptr;
    for (int tries = 0; tries < 5000 && !noAfterTab; ++tries, Sleep(1)) {
      box = GetForegroundWindow();
      noAfterTab = box && isDefault(box, IDNO);
    }
    yesAfterTab = box && isDefault(box, IDYES);
    HANDLE script = ce::StartScript("0 key Return\n", GetTickCount(), "enter");
    WaitForSingleObject(script, INFINITE);
    CloseHandle(script);
  });
  EXPECT_EQ(MessageBoxW(main, u"保存しますか", u"質問", MB_YESNO), IDNO);
  enter.join();
  EXPECT_TRUE(yesAtFirst);
  EXPECT_TRUE(noAfterTab);
  EXPECT_FALSE(yesAfterTab);
}

TEST_F(DialogsModal, MessageBoxDrawsItsIconWithoutAnOwner) {
  std::atomic<COLORREF> drawn{CLR_INVALID};
  std::thread answer = AnswerWhenShown(u"エラー", "press OK", [&](HWND box) {
    // The stop sign's red disc, just below its top edge (icon at the client's margin).
    HDC dc = GetDC(box);
    for (int tries = 0; tries < 2000 && drawn != RGB(204, 0, 0); ++tries, Sleep(1)) drawn = GetPixel(dc, 8 + 16, 8 + 2);
    ReleaseDC(box, dc);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"デバイスをオープンできません", u"エラー", MB_ICONHAND), IDOK);
  answer.join();
  EXPECT_EQ(drawn, RGB(204, 0, 0));
}

TEST_F(DialogsModal, EveryBoxIsLoggedAndAutoAnswersAtOnce) {
  std::vector<std::u16string> lines;
  ce::SetEventObserver([&](const std::u16string& line) { lines.push_back(line); });
  setenv("CE_MESSAGEBOX", "auto", 1);
  EXPECT_EQ(MessageBoxW(main, u"一行目\n二行目", u"エラー", MB_ICONEXCLAMATION), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, u"q", u"確認", MB_YESNO | MB_ICONQUESTION), IDYES);
  unsetenv("CE_MESSAGEBOX");
  std::thread answer = AnswerWhenShown(u"保存", "press OK");
  EXPECT_EQ(MessageBoxW(main, u"項目がありません", u"保存", MB_ICONEXCLAMATION), IDOK);
  answer.join();
  ce::SetEventObserver(nullptr);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"messagebox\tエラー\t一行目\\n二行目");
  EXPECT_EQ(lines[1], u"messagebox\t確認\tq");
  EXPECT_EQ(lines[2], u"messagebox\t保存\t項目がありません");
}

}  // namespace

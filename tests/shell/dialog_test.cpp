// Dialogs of the framework: routing through the shared dialog procedure's table, OK and
// Cancel, and the table's entries retired when their dialogs end.
#include <ce/platform.h>
#include <gtest/gtest.h>

#include "sandbox.h"
#include "shell/application.h"
#include "shell/dialog.h"
#include "shell/main_window.h"

namespace {

// Presses OK on itself as soon as it opens.
class SelfClosingDialog : public Dialog {
 public:
  INT_PTR OnInitDialog() override {
    seenWindow = window;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return 1;
  }
  LRESULT OnCommand(WORD, WORD id, LPARAM) override { return OkCancelCommand(id); }
  void OnOK() override {
    ++oks;
    EndDialog(window, 7);
  }
  HWND seenWindow = nullptr;
  int oks = 0;
};

TEST(DialogTable, RetiredEntriesLeaveTheOthersInOrder) {
  DialogTable table;
  Dialog a, b, c;
  const auto h = [](uintptr_t n) { return reinterpret_cast<HWND>(n); };
  ASSERT_TRUE(table.Add(h(1), &a));
  ASSERT_TRUE(table.Add(h(2), &b));
  ASSERT_TRUE(table.Add(h(3), &c));
  table.Retire(h(2));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Find(h(2)), nullptr);
  EXPECT_EQ(table.Find(h(3)), &c);
  // A reused handle finds only its new object.
  table.Retire(h(1));
  ASSERT_TRUE(table.Add(h(1), &b));
  EXPECT_EQ(table.Find(h(1)), &b);
  for (int i = table.Count(); i < DialogTable::kCapacity; ++i) ASSERT_TRUE(table.Add(h(100 + i), &a));
  EXPECT_FALSE(table.Add(h(99), &a));
  // Unknown windows are not handled.
  EXPECT_EQ(table.Route(h(99), WM_COMMAND, IDOK, 0), INT_PTR{0});
  EXPECT_FALSE(table.Route(h(1), WM_PAINT, 0, 0).has_value());
}

TEST(Dialog, ModalDialogsRouteCommandsAndRetireTheirEntries) {
  sandbox::Folder();
  setenv("CE_DISPLAY", "headless", 1);
  MainWindow main;  // no window: the dialogs have no owner
  Application application(main, GetModuleHandleW(nullptr), nullptr, u"", SW_SHOW);
  // More starts than the table has places: each entry goes when its dialog ends.
  for (int run = 0; run < DialogTable::kCapacity + 10; ++run) {
    SelfClosingDialog dialog;
    ASSERT_EQ(dialog.RunModal(109, application), 7) << run;
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_NE(dialog.seenWindow, nullptr);
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_EQ(dialog.owner, &application);
    ASSERT_EQ(SharedDialogTable().Count(), 0);
  }
}

TEST(Dialog, MissingTemplateFails) {
  MainWindow main;
  Application application(main, GetModuleHandleW(nullptr), nullptr, u"", SW_SHOW);
  Dialog dialog;
  EXPECT_EQ(dialog.RunModal(9999, application), -1);
  EXPECT_FALSE(dialog.CreateModeless(9999, application, nullptr));
}

}  // namespace

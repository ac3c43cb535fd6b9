// Dialogs of the framework: routing through the shared dialog procedure, OK and Cancel, and
// the object let go when its dialog ends.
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

TEST(Dialog, ModalDialogsRouteCommandsAndPartWithTheirObjects) {
  sandbox::Folder();
  setenv("CE_DISPLAY", "headless", 1);
  MainWindow main;  // no window: the dialogs have no owner
  Application application(main, GetModuleHandleW(nullptr), nullptr, u"", SW_SHOW);
  // Each run's object is its own, and is let go when its dialog ends.
  for (int run = 0; run < 3; ++run) {
    SelfClosingDialog dialog;
    ASSERT_EQ(dialog.RunModal(109, application), 7) << run;
    EXPECT_EQ(dialog.oks, 1);
    EXPECT_NE(dialog.seenWindow, nullptr);
    EXPECT_EQ(dialog.window, nullptr);
    EXPECT_EQ(dialog.owner, &application);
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

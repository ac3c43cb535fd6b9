// The SDL screen under Xvfb: an X request that names a window already destroyed (another
// thread's wakeup of the screen thread as it destroys a host window) leaves the program
// running, where Xlib's own handler would end it with status 1.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "run_program.h"

TEST(ScreenXErrors, ARequestOnADestroyedWindowDoesNotEndTheProgram) {
  ASSERT_EQ(system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed (tools/install-deps)";
  unsetenv("CE_DISPLAY");
  const int exitCode = run_program::Finish(
      run_program::Start({"xvfb-run", "-a", "-s", "-screen 0 800x600x24", STRAY_X_REQUEST}), std::chrono::seconds(60));
  EXPECT_EQ(exitCode, 0) << "1: the X error ended the program; 2: no X server; 3: the SDL screen did not open";
}

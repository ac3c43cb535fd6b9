// The idle and sleep lock that idle timer resets hold on the host, against a stand-in for
// logind on a private bus: one lock however many resets, let go a minute after the last
// reset, or when the thread that made the resets ends.
#include <gtest/gtest.h>

#include <ce/platform.h>

#include <future>
#include <string>
#include <thread>

#include "login_bus.h"

namespace {

TEST(KernelIdleInhibitor, OneLockPerHoldLetGoAfterAMinuteOrWithTheThread) {
  login_bus::LoginBus login;
  ASSERT_TRUE(login.ready());
  const std::string inhibit = "inhibit\tidle:sleep\tkernel_idle_inhibitor_test\tA song is playing\tblock";
  ce::UseVirtualClock(0);
  std::promise<void> resetAgain, end;
  std::thread resetter([again = resetAgain.get_future(), ended = end.get_future()] {
    for (int i = 0; i < 100; ++i) SystemIdleTimerReset();
    again.wait();
    SystemIdleTimerReset();
    ended.wait();
  });
  EXPECT_EQ(login.Report(), inhibit);
  ce::AdvanceVirtualClock(60'000);  // a minute without a reset, the thread still there
  EXPECT_EQ(login.Report(), "released\t1");
  resetAgain.set_value();
  EXPECT_EQ(login.Report(), inhibit);
  end.set_value();
  resetter.join();
  EXPECT_EQ(login.Report(), "released\t2");
  ce::UseRealClock();
}

}  // namespace

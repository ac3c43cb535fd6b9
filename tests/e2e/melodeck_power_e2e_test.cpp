// "Suspend" = 1 on the host: while melodeck plays it holds a logind lock against idling and
// sleeping, and lets it go when playback stops. The system bus is a private one, with a
// stand-in for logind that reports each Inhibit call and each released lock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ce/platform.h>

#include <string>

#include "login_bus.h"
#include "player_run.h"
#include "smf_writer.h"

namespace {

void StoreSuspend(DWORD value) { ASSERT_TRUE(player_run::StoreNumber(u"Suspend", value)); }

TEST(MelodeckPowerE2e, PlayingHoldsAnIdleAndSleepLockUntilTheStop) {
  login_bus::LoginBus login;
  ASSERT_TRUE(login.ready());

  // A battery idle time of 0 makes the player reset the idle timer at every step, not only
  // every ten seconds, so a short song shows the lock.
  sandbox::Folder();
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETBATTERYIDLETIMEOUT, 0, nullptr, 0));
  smf::File file;
  file.chunks = {smf::Track({{0, "90 3C 64"}, {480, "80 3C 00"}})};
  const std::string song = sandbox::HostPath("awake.mid");
  smf::Save(song, smf::Build(file));

  StoreSuspend(0);
  EXPECT_EQ(player_run::Run({{song}, "1500 quit\n"}).exitCode, 0);

  StoreSuspend(1);
  // The song ends after half a second; the program runs on well past that.
  const player_run::Running running = player_run::Start({{song}, "4000 quit\n"});
  // The first call the stand-in sees is this run's: the run before made none.
  EXPECT_EQ(login.Report(), "inhibit\tidle:sleep\tmelodeck\tA song is playing\tblock");
  EXPECT_EQ(login.Report(), "released\t1");
  // Let go at the song's stop, not by the program's end.
  EXPECT_EQ(waitpid(running.pid, nullptr, WNOHANG), 0);
  EXPECT_EQ(player_run::Finish(running).exitCode, 0);
}

}  // namespace

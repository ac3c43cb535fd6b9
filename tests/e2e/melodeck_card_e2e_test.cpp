// melodeck with the sound card, started as a user starts it: "DeviceName" = "TGX1:" and no
// driver setting, so the program finds tonecard.so where the build put it, beside itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "player_run.h"
#include "smf_writer.h"

namespace {

// The hex of every write, joined: the card takes its bytes one at a time, so only the byte
// stream can be compared, not the writes.
std::string Stream(const std::vector<sandbox::Write>& writes) {
  std::string stream;
  for (const sandbox::Write& write : writes) stream += (stream.empty() ? "" : " ") + write.hex;
  return stream;
}

TEST(MelodeckCardE2e, TheCardGetsWhatCom1Gets) {
  unsetenv("CE_DRIVER_PATH");
  const std::string card = sandbox::HostPath("card.log");
  setenv("CE_CARD", ("capture:" + card).c_str(), 1);
  smf::File file;
  file.chunks = {smf::Track({{0, "C0 05"}, {0, "90 3C 64"}, {120, "80 3C 00"}, {0, "90 40 64"}, {120, "80 40 00"},
                             {0, "F0 05 7E 7F 09 01 F7"}, {0, "B0 07 50"}})};
  const std::string song = sandbox::HostPath("card.mid");
  smf::Save(song, smf::Build(file));
  // The song ends well before the quit, so each run sends it whole with its stop.
  const player_run::Options serial{{song}, "2500 quit\n"};
  player_run::Options tgx = serial;
  tgx.deviceName = u"TGX1:";
  tgx.autoMessageBoxes = true;  // a failure shows its box and the run goes on

  const auto com1 = player_run::Run(serial);
  ASSERT_EQ(com1.exitCode, 0);
  ASSERT_FALSE(com1.writes.empty());
  const auto played = player_run::Run(tgx);
  EXPECT_EQ(played.exitCode, 0);
  EXPECT_TRUE(played.writes.empty());  // nothing went to COM1:
  EXPECT_TRUE(player_run::Events(played, "messagebox").empty());
  EXPECT_EQ(Stream(sandbox::ReadCapture(card)), Stream(com1.writes));
}

}  // namespace

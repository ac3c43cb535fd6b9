// melodeck-lite's player mode and its output device: the sound card gives the same bytes as
// a serial port, and a device name that names no device shows the error while the song's
// title scrolls on and nothing is sent.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lite_player_run.h"
#include "screenshot.h"

namespace {

using player_run::Events;

using lite_run::StoreDeviceName;

// Every byte of the writes, in order, whatever the writes' sizes.
std::string Bytes(const std::vector<sandbox::Write>& writes) {
  std::string bytes;
  for (const auto& w : writes) bytes += w.hex + " ";
  return bytes;
}

TEST(LiteDevicesE2e, TheCardGivesTheSameBytesAsASerialPort) {
  // The song's first event comes after the channel volumes that the play sends.
  const std::string song = lite_run::Song("both.mid", 67, 3, 240, 120, {{240, "C0 05"}, {0, "B0 0A 20"}});
  const std::string script = "1400 close\n";
  StoreDeviceName(u"COM1:");
  auto serial = lite_run::Player({song}, script);
  serial.deviceName.clear();
  const auto viaSerial = player_run::Run(serial);

  // The card's MIDI output goes to a capture of its own; the driver is found beside the
  // program, as a user runs it.
  const std::string card = sandbox::CaptureTo("CE_CARD", "card.log");
  StoreDeviceName(u"TGX1:");
  const auto viaCard = player_run::Run(serial);
  unsetenv("CE_CARD");

  EXPECT_TRUE(Events(viaCard, "messagebox").empty());
  EXPECT_TRUE(viaCard.writes.empty()) << "nothing reaches COM1:";
  const std::string serialBytes = Bytes(viaSerial.writes);
  ASSERT_NE(serialBytes.find("90 43 64"), std::string::npos);
  EXPECT_EQ(Bytes(sandbox::ReadCapture(card)), serialBytes);
}

// The title band of the face in a screenshot, as its pixels.
std::vector<COLORREF> TitleBand(const std::string& shot) {
  const screenshot::Shot picture = screenshot::Read(shot);
  std::vector<COLORREF> band;
  const auto face = lite_run::Screen(lite_run::kFaceX, lite_run::kFaceY);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 195; ++x) band.push_back(picture.At(face.x + x, face.y + y));
  return band;
}

// A fresh state (nothing stored, as after installing): the song plays through COM1: without
// a word, and the window closes by its close bar.
TEST(LiteDevicesE2e, NothingStoredPlaysThroughCom1) {
  player_run::ClearRegistry();
  const std::string song = lite_run::Song("fresh.mid", 67, 4, 240, 120);
  auto options = lite_run::Player({song}, lite_run::Tap(1500, lite_run::CloseButton()));
  options.deviceName.clear();
  const auto result = player_run::Run(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(Events(result, "messagebox").empty());
  EXPECT_FALSE(player_run::Find(result, "90 43 64").empty());
}

TEST(LiteDevicesE2e, ANameOfNoDeviceShowsTheErrorWhileTheTitleScrolls) {
  const std::string song = lite_run::Song("unheard.mid", 69, 8, 240, 120);
  const char16_t* names[] = {u"", u"WMM1:"};
  for (const char16_t* name : names) {
    StoreDeviceName(name);
    const std::string first = sandbox::HostPath("band-1.png"), second = sandbox::HostPath("band-2.png");
    // The error box waits for the user; behind it the song goes on, unheard.
    auto options = lite_run::Player({song}, "1000 shot " + first + "\n1600 shot " + second +
                                                "\n1800 press OK\n2200 close\n");
    options.deviceName.clear();
    const auto result = player_run::Run(options);
    const std::string label = "\"" + std::string(name, name + std::char_traits<char16_t>::length(name)) + "\"";
    EXPECT_EQ(result.exitCode, 0) << label;
    const auto boxes = Events(result, "messagebox");
    ASSERT_EQ(boxes.size(), 1u) << label;
    EXPECT_EQ(boxes[0][0], "エラー");
    EXPECT_EQ(boxes[0][1], "デバイスをオープンできません");
    EXPECT_TRUE(result.writes.empty()) << label;
    EXPECT_NE(TitleBand(first), TitleBand(second)) << label << ": the title moved";
  }
}

}  // namespace

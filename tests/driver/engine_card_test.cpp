// The player's output through the card: the engine playing to "TGX1:" gives the card's MIDI
// output exactly the bytes that "COM1:" receives for the same song.
#include <chrono>
#include <filesystem>

#include "card_fixture.h"
#include "engine_fixture.h"

namespace {

class EngineCardTest : public EngineTest {
 protected:
  void SetUp() override {
    setenv("CE_DRIVER_PATH", std::filesystem::path(TONECARD_PATH).parent_path().c_str(), 1);
    EngineTest::SetUp();
  }
  void TearDown() override {
    ce::UnloadStreamDrivers();
    EngineTest::TearDown();
  }

  // Plays the song from its start for `milliseconds`, then stops as the stop button does.
  void PlayAndStop(const smf::File& file, DWORD milliseconds) {
    Prepare(file);
    RunTo(GetTickCount() + milliseconds);
    player().StopPlayback();
  }
};

TEST_F(EngineCardTest, CardOutputMatchesTheSerialPort) {
  smf::File song;
  song.chunks = {
      smf::Track({{0, "F0 05 7E 7F 09 01 F7"},
                  {0, "C0 05"},
                  {0, "B0 07 64"},
                  {0, "90 3C 64"},
                  {10, "3E 64"},
                  {0, "FF 51 03 07 A1 20"},
                  {20, "E0 00 40"},
                  {40, "80 3C 00"},
                  {0, "3E 00"}}),
      smf::Track({{5, "99 24 7F"}, {30, "89 24 00"}}),
  };
  PlayAndStop(song, 200);
  const std::vector<uint8_t> serial = cardtest::CapturedBytes(capture_);
  ASSERT_FALSE(serial.empty());

  const std::string cardCapture = sandbox::HostPath("card-output.txt");
  ce::card::Settings card;
  card.endpoint = "capture:" + cardCapture;
  ce::card::Reset(card);
  SettingsKey().WriteString(settings::kDeviceName, u"TGX1:");
  PlayAndStop(song, 200);

  EXPECT_EQ(cardtest::CapturedBytes(cardCapture), serial);
}

// A card pulled out while a song plays: once card services report it, the stop goes
// through at once rather than waiting on the card for each of its silencing messages.
TEST_F(EngineCardTest, PlaybackStopsAtOnceOnceTheCardIsPulled) {
  ce::card::Settings card;
  card.endpoint = "null";
  ce::card::Reset(card);
  SettingsKey().WriteString(settings::kDeviceName, u"TGX1:");
  Prepare(OneTrack({{0, "90 3C 64"}, {960, "80 3C 00"}}));
  RunTo(GetTickCount() + 100);
  ce::card::Pull();
  ce::UseRealClock();  // so that a wait for the card would run its course
  const auto start = std::chrono::steady_clock::now();
  player().StopPlayback();
  // Waiting out every write would take more than 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A card that another handle holds is busy; an empty socket has no device: the port tells
// the two apart, with the platform's codes.
TEST_F(EngineCardTest, ThePortTellsABusyCardFromAMissingOne) {
  ce::card::Settings card;
  card.endpoint = "null";
  ce::card::Reset(card);
  OutputPort holder, second;
  ASSERT_TRUE(holder.OpenPort(u"TGX1:", nullptr));
  const Expected<void, PortError> busy = second.OpenPort(u"TGX1:", nullptr);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().reason, PortErrc::kBusy);
  EXPECT_EQ(busy.error().code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  holder.ClosePort();
  ce::UnloadStreamDrivers();

  card.endpoint = "none";
  ce::card::Reset(card);
  const Expected<void, PortError> missing = second.OpenPort(u"TGX1:", nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().reason, PortErrc::kNoDevice);
  EXPECT_EQ(missing.error().code, static_cast<DWORD>(ERROR_DEVICE_NOT_AVAILABLE));
}

}  // namespace

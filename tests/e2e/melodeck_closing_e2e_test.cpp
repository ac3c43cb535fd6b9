// melodeck closed the ways a user closes it (the exit button, the window's close) while a
// song plays: the place is stored, the channels are silenced, the program exits 0. And
// what the settings dialog and the start write: the place boxes take three digits,
// "MidFile" says whether the .mid association was written, every start writes the .dkq
// association.
#include <ce/registry.h>
#include <ce/text.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

namespace {

namespace fs = std::filesystem;
using player_run::Find;

// A song of 40 notes 250 ms apart: it still plays when the player is closed.
std::string LongSong() {
  std::vector<smf::Event> events;
  for (int i = 0; i < 40; ++i) {
    events.emplace_back(i == 0 ? 0 : 40, "90 40 64");
    events.emplace_back(200, "80 40 00");
  }
  smf::File file;
  file.chunks = {smf::Track(events)};
  const std::string path = sandbox::HostPath("long.mid");
  smf::Save(path, smf::Build(file));
  return path;
}

// The default value of a key under HKEY_CLASSES_ROOT; "<missing>" when there is none.
std::u16string ClassValue(const char16_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<missing>";
  char16_t text[1100] = {};
  DWORD type = 0, size = sizeof text - sizeof text[0];
  const bool read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read && type == REG_SZ ? std::u16string(text) : u"<missing>";
}

void ClearAssociations() {
  for (const char16_t* key : {u".mid", u"midfile", u".dkq", u"dkqfile"}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
}

// The last 48 writes are the stop's silencing: all sound off on the 16 channels, then on
// each channel the controller reset and full expression; no note follows them.
void ExpectSilencedLast(const player_run::Result& result) {
  ASSERT_GE(result.writes.size(), 48u + 1u);
  const size_t first = result.writes.size() - 48;
  for (int channel = 0; channel < 16; ++channel) {
    char soundOff[16], reset[16], expression[16];
    std::snprintf(soundOff, sizeof soundOff, "B%X 78 00", channel);
    std::snprintf(reset, sizeof reset, "B%X 79 00", channel);
    std::snprintf(expression, sizeof expression, "B%X 0B 7F", channel);
    EXPECT_EQ(result.writes[first + channel].hex, soundOff);
    EXPECT_EQ(result.writes[first + 16 + 2 * channel].hex, reset);
    EXPECT_EQ(result.writes[first + 17 + 2 * channel].hex, expression);
  }
}

// The window is dragged 30 right and 20 down by its frame, then closed: by the exit button
// (now at 224 + 30, 164 + 20) or by the window's close.
TEST(MelodeckClosingE2e, ClosingWhilePlayingStoresThePlaceSilencesAndExitsZero) {
  const std::string song = LongSong();
  for (const char* close : {"tap 254 184", "close"}) {
    player_run::ClearRegistry();
    const std::string script = std::string("1000 down 5 100\n1100 up 35 120\n") + "1700 " + close + "\n" + "9000 quit\n";
    const auto result = player_run::Run({{song}, script});
    EXPECT_EQ(result.exitCode, 0) << close;
    EXPECT_EQ(player_run::StoredNumber(u"Left"), 30) << close;
    EXPECT_EQ(player_run::StoredNumber(u"Top"), 20) << close;
    EXPECT_GE(Find(result, "90 40 64").size(), 3u) << close;
    EXPECT_LT(Find(result, "90 40 64").size(), 40u) << close;
    ExpectSilencedLast(result);
  }
}

// Where the settings dialog's place boxes are, at scale 1, with the window at (0, 0).
constexpr const char* kSettingsButton = "129 134";
constexpr const char* kLeftBox = "195 86";
constexpr const char* kTopBox = "195 114";

// A window on a 240 × 320 screen stands as far down as 143: the boxes take three digits.
// The program is closed by its exit button, which then stands at (224 + 120, 164 + 143).
TEST(MelodeckClosingE2e, PlaceBoxesTakeThreeDigits) {
  player_run::ClearRegistry();
  const std::string script = std::string("800 tap ") + kSettingsButton + "\n" +                                 //
                             "2000 tap " + kLeftBox + "\n2600 key End\n2650 key Back\n2700 text 120\n" +  //
                             "3300 tap " + kTopBox + "\n3900 key End\n3950 key Back\n4000 text 143\n" +   //
                             "4600 press 更新\n" +                                                        //
                             "5800 tap 344 307\n" +                                                       //
                             "9000 quit\n";
  const auto result = player_run::Run({{}, script});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 120);
  EXPECT_EQ(player_run::StoredNumber(u"Top"), 143);
}

// Each start writes the .dkq association with the program's own path. A copy of the
// program whose path is too long to be written leaves the associations out: its settings
// dialog then stores "MidFile" as 0 however the box stands.
TEST(MelodeckClosingE2e, AssociationsAndTheMidFileFlag) {
  const std::string checkMid = std::string("800 tap ") + kSettingsButton + "\n" +
                               "2000 press Melodeckを .MID に関連付ける\n" +  //
                               "2800 press 更新\n" +                          //
                               "4000 tap 224 164\n" +                         //
                               "8000 quit\n";
  player_run::ClearRegistry();
  ClearAssociations();
  const auto built = player_run::Run({{}, checkMid});
  EXPECT_EQ(built.exitCode, 0);
  const std::u16string program = ce::Utf16FromUtf8(MELODECK);
  EXPECT_EQ(ClassValue(u".dkq"), u"dkqfile");
  EXPECT_EQ(ClassValue(u"dkqfile"), u"演奏ﾘｽﾄﾌｧｲﾙ");
  EXPECT_EQ(ClassValue(u"dkqfile\\DefaultIcon"), program + u",-102");
  EXPECT_EQ(ClassValue(u"dkqfile\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  EXPECT_EQ(ClassValue(u"midfile\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  EXPECT_EQ(player_run::StoredNumber(u"MidFile"), 1);

  // Five folders of 220 characters put the copy's path past 1024 characters.
  fs::path folder = sandbox::HostPath("far");
  for (char c : std::string("abcde")) folder /= std::string(220, c);
  fs::create_directories(folder);
  const fs::path copy = folder / "melodeck";
  fs::copy_file(MELODECK, copy);
  player_run::ClearRegistry();
  ClearAssociations();
  player_run::Options options{{}, checkMid};
  options.program = copy.string();
  const auto far = player_run::Run(options);
  EXPECT_EQ(far.exitCode, 0);
  EXPECT_EQ(ClassValue(u".dkq"), u"<missing>");
  EXPECT_EQ(ClassValue(u".mid"), u"<missing>");
  EXPECT_EQ(player_run::StoredNumber(u"MidFile"), 0);
  fs::remove_all(sandbox::HostPath("far"));
}

}  // namespace

// melodeck-lite's setup mode end to end: the real program started without a command line,
// headless, driven by pen and keys, checked through the registry, screenshots and its event
// log; one instance per mode; the launcher starting the player mode.
#include <ce/files.h>
#include <ce/process.h>
#include <ce/registry.h>
#include <ce/text.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "classes_root.h"
#include "player_run.h"
#include "run_program.h"
#include "screenshot.h"
#include "smf_writer.h"

namespace {

using std::chrono::steady_clock;

// Where the setup dialog's controls are: the dialog stands centred on the headless screen
// (640 × 480).
constexpr const char* kFirstTab = "228 160";
constexpr const char* kDeviceTab = "316 160";
constexpr const char* kSystemTab = "360 160";
constexpr const char* kLeftBox = "399 206";
constexpr const char* kTopBox = "399 231";
constexpr const char* kDeviceList = "320 243";
constexpr const char* kSpeedThumb = "224 222";  // at speed 0; the channel runs from y 192 to 252
// The centres of the radio buttons "遅い", "標準" and "速い", black when checked.
constexpr int kRadioX = 240;
constexpr int kRadioY[] = {200, 219, 239};

// A run of melodeck-lite with `script`. Should a step miss its window, the script's last
// line ends the program after 15 s rather than leaving it waiting.
player_run::Options SetupRun(const std::string& script) {
  player_run::Options options;
  options.program = MELODECK_LITE;
  options.script = script + "15000 quit\n";
  options.deviceName.clear();
  return options;
}

// The radio button that a screenshot shows checked: 0 "遅い", 1 "標準", 2 "速い"; -1 for
// none or more than one.
int CheckedZone(const std::string& shot) {
  const auto picture = screenshot::Read(shot);
  int zone = -1, checked = 0;
  for (int i = 0; i < 3; ++i) {
    if (picture.At(kRadioX, kRadioY[i]) == RGB(0, 0, 0)) {
      zone = i;
      ++checked;
    }
  }
  return checked == 1 ? zone : -1;
}

// The program's own path as it writes it into an association.
std::u16string ProgramPath() {
  return ce::Utf16FromUtf8(std::filesystem::canonical(MELODECK_LITE).string());
}

// The windows a run's event log shows created, by their title.
std::vector<std::string> CreatedTitles(const std::string& eventsFile) {
  std::vector<std::string> titles;
  for (const std::string& line : run_program::Lines(eventsFile)) {
    const auto fields = run_program::Fields(line);
    if (fields.size() >= 3 && fields[0] == "create") titles.push_back(fields.size() > 3 ? fields[3] : "");
  }
  return titles;
}

// Waits until `done` holds, for at most 30 s.
template <class Done>
bool WaitFor(Done done) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// True while a process holds the named mutex.
bool MutexHeld(const char16_t* name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  const bool held = GetLastError() == ERROR_ALREADY_EXISTS;
  CloseHandle(mutex);
  return held;
}

void StoreSpeed(LONG speed) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"VolumeSpeed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&speed), sizeof speed);
  RegCloseKey(key);
}

class SetupE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    player_run::ClearRegistry();
    for (const char16_t* key : {u".mid", u"midifile", u".dkq", u"dkqfile"}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
  }
};

TEST_F(SetupE2e, FirstRunWritesItsValuesAndTheDialogShowsThem) {
  // The first run writes the nine values at once; closing by the close box saves nothing else.
  auto result = player_run::Run(SetupRun("1400 press ×\n"));
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_EQ(player_run::Events(result, "create").size(), 1u);
  EXPECT_EQ(player_run::Events(result, "create")[0].back(), "Melodeckの設定");
  struct Value {
    const char16_t* name;
    LONG value;
  };
  const Value firstRun[] = {{u"VolumeSpeed", 0}, {u"ShowVolume", 1}, {u"TopMost", 1}, {u"Left", 0},
                            {u"Top", 0},         {u"MidFile", 0},    {u"DkqFile", 0}, {u"Suspend", 0}};
  auto expectFirstRunValues = [&] {
    for (const Value& v : firstRun) EXPECT_EQ(player_run::StoredNumber(v.name), v.value) << ce::Utf8FromUtf16(v.name);
    EXPECT_EQ(player_run::StoredText(u"DeviceName"), u"COM1:");
  };
  expectFirstRunValues();

  // A second run shows what is stored: saving it untouched writes the same values back.
  const std::string shot = sandbox::HostPath("setup-start.png");
  result = player_run::Run(SetupRun("1400 shot " + shot + "\n1600 press 更新\n2200 press ｷｬﾝｾﾙ\n"));
  EXPECT_EQ(result.exitCode, 0);
  expectFirstRunValues();
  EXPECT_EQ(CheckedZone(shot), 1);
  EXPECT_FALSE(classes_root::Default(u".mid"));
  EXPECT_FALSE(classes_root::Default(u".dkq"));
}

TEST_F(SetupE2e, MeterSpeedZonesFollowTheStoredSpeed) {
  struct Case {
    LONG speed;
    int zone;
  };
  player_run::Run(SetupRun("1200 press ｷｬﾝｾﾙ\n"));  // the first run's values
  for (const Case& c : {Case{-8, 0}, Case{-7, 1}, Case{7, 1}, Case{8, 2}}) {
    StoreSpeed(c.speed);
    const std::string shot = sandbox::HostPath("zone.png");
    EXPECT_EQ(player_run::Run(SetupRun("1200 shot " + shot + "\n1300 press ｷｬﾝｾﾙ\n")).exitCode, 0);
    EXPECT_EQ(CheckedZone(shot), c.zone) << "speed " << c.speed;
  }

  StoreSpeed(0);
  // Dragging the thumb from the middle to the top of the channel: "遅い", and the speed -20.
  const std::string dragged = sandbox::HostPath("dragged.png");
  const std::string drag = std::string("1200 down ") + kSpeedThumb +
                           "\n1300 move 224 210\n1400 move 224 195\n1500 move 224 190\n1600 up 224 190\n";
  EXPECT_EQ(player_run::Run(SetupRun(drag + "1900 shot " + dragged + "\n2100 press 更新\n2400 press ｷｬﾝｾﾙ\n")).exitCode,
            0);
  EXPECT_EQ(CheckedZone(dragged), 0);
  EXPECT_EQ(player_run::StoredNumber(u"VolumeSpeed"), -20);
}

TEST_F(SetupE2e, PagesSwitchAndUpdateSavesWhatCancelDiscards) {
  player_run::Run(SetupRun("1200 press ｷｬﾝｾﾙ\n"));
  const std::string fast = sandbox::HostPath("fast.png");
  // Page 1: X -30, "速い" (the trackbar to 20), stay-on-top off. The device page: the fifth
  // entry. The system page: suspend on, and "標準" of the hidden first page cannot be pressed.
  // Saved; then Y 77 and the letters "ab" in X, cancelled.
  const std::string script = std::string("1200 tap ") + kLeftBox + "\n1500 key End\n1550 key Back\n1600 text -30\n" +
                             "1900 press 速い\n2200 shot " + fast + "\n2400 press 最上位にウィンドウを配置\n" +
                             "2700 tap " + kDeviceTab + "\n3000 tap " + kDeviceList +
                             "\n3300 key Down\n3350 key Down\n3400 key Down\n3450 key Down\n3500 key Return\n" +
                             "3800 tap " + kSystemTab + "\n4100 press 標準\n4200 press 再生中にサスペンドを無効化\n" +
                             "4500 press 更新\n" +  //
                             "4800 tap " + kFirstTab + "\n5100 tap " + kTopBox +
                             "\n5400 key End\n5450 key Back\n5500 text 77\n" +  //
                             "5700 tap " + kLeftBox + "\n6000 key End\n6050 text ab\n6300 press ｷｬﾝｾﾙ\n";
  EXPECT_EQ(player_run::Run(SetupRun(script)).exitCode, 0);
  EXPECT_EQ(CheckedZone(fast), 2);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), -30);
  EXPECT_EQ(player_run::StoredNumber(u"Top"), 0);
  EXPECT_EQ(player_run::StoredNumber(u"VolumeSpeed"), 20);
  EXPECT_EQ(player_run::StoredNumber(u"TopMost"), 0);
  EXPECT_EQ(player_run::StoredNumber(u"Suspend"), 1);
  EXPECT_EQ(player_run::StoredNumber(u"ShowVolume"), 1);
  EXPECT_EQ(player_run::StoredText(u"DeviceName"), u"TGX1:");

  // An X box holding letters keeps the stored Left at the next save.
  EXPECT_EQ(player_run::Run(SetupRun(std::string("1200 tap ") + kLeftBox +
                                  "\n1500 key End\n1550 text ab\n1800 press 更新\n2100 press ｷｬﾝｾﾙ\n"))
                .exitCode,
            0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), -30);
}

TEST_F(SetupE2e, AssociationsAreWrittenAndRemovedKeepingOtherPrograms) {
  player_run::Run(SetupRun("1200 press ｷｬﾝｾﾙ\n"));
  // The playlist type belongs to another program.
  const std::u16string other = u"\"\\Windows\\melodeck\" %1";
  ASSERT_TRUE(classes_root::SetDefault(u".dkq", u"dkqfile"));
  ASSERT_TRUE(classes_root::SetDefault(u"dkqfile\\Shell\\Open\\Command", other));

  const std::string boxMid = "現在のﾌｫﾙﾀﾞにmidファイルに関連付ける", boxDkq = "現在のﾌｫﾙﾀﾞにdkqファイルに関連付ける";
  EXPECT_EQ(player_run::Run(SetupRun("1200 press " + boxMid + "\n1500 press 更新\n1800 press ｷｬﾝｾﾙ\n")).exitCode, 0);
  const std::u16string program = ProgramPath();
  EXPECT_EQ(classes_root::Default(u".mid"), u"midifile");
  EXPECT_EQ(classes_root::Default(u"midifile"), u"MIDI演奏ﾌｧｲﾙ");
  EXPECT_EQ(classes_root::Default(u"midifile\\DefaultIcon"), program + u",-101");
  EXPECT_EQ(classes_root::Default(u"midifile\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  EXPECT_EQ(classes_root::Default(u".dkq"), u"dkqfile");
  EXPECT_EQ(classes_root::Default(u"dkqfile\\Shell\\Open\\Command"), other);
  EXPECT_EQ(player_run::StoredNumber(u"MidFile"), 1);
  EXPECT_EQ(player_run::StoredNumber(u"DkqFile"), 0);

  // The boxes show the stored choice: one tap each clears .mid and checks .dkq.
  EXPECT_EQ(player_run::Run(SetupRun("1200 press " + boxMid + "\n1400 press " + boxDkq +
                                  "\n1700 press 更新\n2000 press ｷｬﾝｾﾙ\n"))
                .exitCode,
            0);
  EXPECT_FALSE(classes_root::Default(u".mid"));
  EXPECT_EQ(classes_root::Default(u"midifile"), u"MIDI演奏ﾌｧｲﾙ");
  EXPECT_EQ(classes_root::Default(u".dkq"), u"dkqfile");
  EXPECT_EQ(classes_root::Default(u"dkqfile"), u"MIDI再生ﾘｽﾄ");
  EXPECT_EQ(classes_root::Default(u"dkqfile\\DefaultIcon"), program + u",-102");
  EXPECT_EQ(classes_root::Default(u"dkqfile\\Shell\\Open\\Command"), u"\"" + program + u"\" %1");
  EXPECT_EQ(player_run::StoredNumber(u"MidFile"), 0);
  EXPECT_EQ(player_run::StoredNumber(u"DkqFile"), 1);
}

TEST_F(SetupE2e, OneInstancePerModeBothModesSideBySide) {
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}, {960, "80 3C 00"}})};
  smf::Save(sandbox::HostPath("side.mid"), smf::Build(song));
  const std::string songPath = ce::Utf8FromUtf16(sandbox::DevicePath("side.mid"));

  // The first setup and the first player stay up until they are stopped below.
  const auto setup = player_run::Start(SetupRun(""));
  ASSERT_TRUE(WaitFor([&] { return CreatedTitles(setup.events).size() == 1; }));
  auto playerOptions = SetupRun("");
  playerOptions.arguments = {songPath};
  playerOptions.deviceName = u"COM1:";
  const auto player = player_run::Start(playerOptions);
  ASSERT_TRUE(WaitFor([&] { return CreatedTitles(player.events).size() == 1; }));

  // A second instance of either mode leaves at once without a window or a message.
  for (const auto& second : {SetupRun(""), playerOptions}) {
    const auto started = steady_clock::now();
    const auto result = player_run::Run(second);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.events.empty());
    EXPECT_LT(steady_clock::now() - started, std::chrono::milliseconds(6000));
  }
  EXPECT_TRUE(MutexHeld(u"MDECKSETUP"));
  EXPECT_TRUE(MutexHeld(u"MDECK"));
  for (const auto& running : {setup, player}) run_program::Finish(running.pid, std::chrono::seconds(0));
  EXPECT_TRUE(WaitFor([] { return !MutexHeld(u"MDECKSETUP") && !MutexHeld(u"MDECK"); }));
}

TEST_F(SetupE2e, StartSavesAndStartsThePlayerWithTheChosenFile) {
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}, {960, "80 3C 00"}})};
  smf::Save(sandbox::HostPath("launch.mid"), smf::Build(song));
  const std::string songPath = ce::Utf8FromUtf16(sandbox::DevicePath("launch.mid"));
  player_run::Run(SetupRun("1200 press ｷｬﾝｾﾙ\n"));

  // "起動" saves, asks for a file (typed into the chooser's name box) and ends; the player
  // it starts runs the child script, not the setup's.
  const std::string childShot = sandbox::HostPath("child.png");
  auto options = SetupRun(std::string("1200 tap ") + kLeftBox + "\n1500 key End\n1550 key Back\n1600 text 12\n" +
                       "1900 press 起動\n2600 text " + songPath + "\n2900 press OK\n");
  options.childScript = "1600 shot " + childShot + "\n1800 quit\n";
  const auto setup = player_run::Start(options);
  const auto result = player_run::Finish(setup);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 12);
  // The player holds its mutex while it runs, and its screenshot is the child script's.
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(childShot) && !MutexHeld(u"MDECK"); }));
  // It played the chosen song to COM1:.
  bool played = false;
  for (const auto& write : sandbox::ReadCapture(setup.capture)) played |= write.hex == "90 3C 64";
  EXPECT_TRUE(played);
  const auto titles = CreatedTitles(setup.events);
  EXPECT_EQ(titles.size(), 3u) << "the setup, the file chooser and the player";
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());

  // Cancelling the chooser still saves and ends the setup, and starts nothing.
  const auto cancelled = player_run::Run(SetupRun("1200 press 起動\n1900 press ｷｬﾝｾﾙ\n"));
  EXPECT_EQ(cancelled.exitCode, 0);
  EXPECT_EQ(CreatedTitles(setup.events).size(), 3u);
  EXPECT_FALSE(MutexHeld(u"MDECK"));
}

// The zone follows the thumb as the arrow keys leave it: eight presses of Up from 0 stand at
// -8, "遅い".
TEST_F(SetupE2e, SpeedZoneFollowsTheArrowKeys) {
  player_run::Run(SetupRun("1200 press ｷｬﾝｾﾙ\n"));  // the first run's values: speed 0
  const std::string shot = sandbox::HostPath("keys.png");
  std::string script = std::string("1200 tap ") + kSpeedThumb + "\n";
  for (int press = 0; press < 8; ++press) script += std::to_string(1400 + 50 * press) + " key Up\n";
  script += "2000 shot " + shot + "\n2100 press 更新\n2400 press ｷｬﾝｾﾙ\n";
  EXPECT_EQ(player_run::Run(SetupRun(script)).exitCode, 0);
  EXPECT_EQ(CheckedZone(shot), 0);
  EXPECT_EQ(player_run::StoredNumber(u"VolumeSpeed"), -8);
}

// "起動" asks for the song in the user's home folder: a name typed alone is found there.
TEST_F(SetupE2e, StartAsksInTheHomeFolder) {
  std::filesystem::create_directories(sandbox::HostPath("home"));
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3D 64"}, {480, "80 3D 00"}})};
  smf::Save(sandbox::HostPath("home/at-home.mid"), smf::Build(song));
  const char* home = getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("HOME", sandbox::HostPath("home").c_str(), 1);
  auto options = SetupRun("1200 press 起動\n1900 text at-home.mid\n2200 press OK\n");
  options.childScript = "1500 close\n";
  const auto setup = player_run::Start(options);
  const auto result = player_run::Finish(setup);
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(WaitFor([&] {
    for (const auto& write : sandbox::ReadCapture(setup.capture))
      if (write.hex == "90 3D 64") return !MutexHeld(u"MDECK");
    return false;
  }));
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
}

}  // namespace

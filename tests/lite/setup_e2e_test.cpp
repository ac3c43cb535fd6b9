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
#include <vector>

#include "classes_root.h"
#include "player_run.h"
#include "run_program.h"
#include "screenshot.h"
#include "settings/devices.h"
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

constexpr const char* kSetupTitle = "Melodeckの設定";

// A run of melodeck-lite with `script`, whose times count from the setup dialog's showing.
// Should a step miss its control, the script's last line ends the program 15 s after the
// last wait rather than leaving it waiting.
player_run::Options SetupRun(const std::string& script) {
  player_run::Options options;
  options.program = MELODECK_LITE;
  options.script = std::string("0 wait window ") + kSetupTitle + "\n" + script + "15000 quit\n";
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

// True while a process holds the named mutex.
bool MutexHeld(const char16_t* name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  const bool held = GetLastError() == ERROR_ALREADY_EXISTS;
  CloseHandle(mutex);
  return held;
}

void StoreSpeed(LONG speed) { ASSERT_TRUE(player_run::StoreNumber(u"VolumeSpeed", static_cast<DWORD>(speed))); }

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
  auto result = player_run::Run(SetupRun("100 press ×\n"));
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
  result = player_run::Run(SetupRun("300 shot " + shot + "\n500 press 更新\n1100 press ｷｬﾝｾﾙ\n"));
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
  player_run::Run(SetupRun("100 press ｷｬﾝｾﾙ\n"));  // the first run's values
  for (const Case& c : {Case{-8, 0}, Case{-7, 1}, Case{7, 1}, Case{8, 2}}) {
    StoreSpeed(c.speed);
    const std::string shot = sandbox::HostPath("zone.png");
    EXPECT_EQ(player_run::Run(SetupRun("300 shot " + shot + "\n400 press ｷｬﾝｾﾙ\n")).exitCode, 0);
    EXPECT_EQ(CheckedZone(shot), c.zone) << "speed " << c.speed;
  }

  StoreSpeed(0);
  // Dragging the thumb from the middle to the top of the channel: "遅い", and the speed -20.
  const std::string dragged = sandbox::HostPath("dragged.png");
  const std::string drag = std::string("200 down ") + kSpeedThumb +
                           "\n300 move 224 210\n400 move 224 195\n500 move 224 190\n600 up 224 190\n";
  EXPECT_EQ(player_run::Run(SetupRun(drag + "900 shot " + dragged + "\n1100 press 更新\n1400 press ｷｬﾝｾﾙ\n")).exitCode,
            0);
  EXPECT_EQ(CheckedZone(dragged), 0);
  EXPECT_EQ(player_run::StoredNumber(u"VolumeSpeed"), -20);
}

TEST_F(SetupE2e, PagesSwitchAndUpdateSavesWhatCancelDiscards) {
  player_run::Run(SetupRun("100 press ｷｬﾝｾﾙ\n"));
  const std::string fast = sandbox::HostPath("fast.png");
  // Page 1: X -30, "速い" (the trackbar to 20), stay-on-top off. The device page: the fifth
  // entry. The system page: suspend on, and "標準" of the hidden first page cannot be pressed.
  // Saved; then Y 77 and the letters "ab" in X, cancelled.
  const std::string script = std::string("100 tap ") + kLeftBox + "\n400 key End\n450 key Back\n500 text -30\n" +
                             "800 press 速い\n1100 shot " + fast + "\n1300 press 最上位にウィンドウを配置\n" +
                             "1600 tap " + kDeviceTab + "\n1900 tap " + kDeviceList +
                             "\n2200 key Down\n2250 key Down\n2300 key Down\n2350 key Down\n2400 key Return\n" +
                             "2700 tap " + kSystemTab + "\n3000 press 標準\n3100 press 再生中にサスペンドを無効化\n" +
                             "3400 press 更新\n" +  //
                             "3700 tap " + kFirstTab + "\n4000 tap " + kTopBox +
                             "\n4300 key End\n4350 key Back\n4400 text 77\n" +  //
                             "4600 tap " + kLeftBox + "\n4900 key End\n4950 text ab\n5200 press ｷｬﾝｾﾙ\n";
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
  EXPECT_EQ(player_run::Run(SetupRun(std::string("100 tap ") + kLeftBox +
                                  "\n400 key End\n450 text ab\n700 press 更新\n1000 press ｷｬﾝｾﾙ\n"))
                .exitCode,
            0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), -30);
}

TEST_F(SetupE2e, DeviceBoxShowsItsLongestEntryWholeOnItsFaceAndInItsList) {
  // The dialog's font as the layer makes it from the template (9 points, 96 pixels an inch),
  // and the entry widest in it.
  LOGFONTW logFont{};
  logFont.lfHeight = -12;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = SHIFTJIS_CHARSET;
  std::u16string(u"ＭＳ Ｐゴシック").copy(logFont.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&logFont);
  ASSERT_NE(font, nullptr);
  const settings::DeviceEntry* longest = nullptr;
  LONG widest = 0;
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, font);
  for (const settings::DeviceEntry& entry : settings::kDeviceList) {
    const std::u16string_view label(entry.compactLabel);
    SIZE size{};
    GetTextExtentPoint32W(dc, label.data(), static_cast<int>(label.size()), &size);
    if (size.cx > widest) {
      widest = size.cx;
      longest = &entry;
    }
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  ASSERT_NE(longest, nullptr);

  // That entry stored, so the box shows it; the box's face, then the box opened.
  player_run::StoreDeviceName(longest->storedName);
  const std::string face = sandbox::HostPath("device-face.png"), open = sandbox::HostPath("device-open.png");
  const auto result = player_run::Run(SetupRun(std::string("100 tap ") + kDeviceTab + "\n400 shot " + face +
                                               "\n500 tap " + kDeviceList + "\n800 shot " + open +
                                               "\n900 key Escape\n1000 press ｷｬﾝｾﾙ\n"));
  EXPECT_EQ(result.exitCode, 0);
  const RECT screen{0, 0, 640, 480};
  const std::u16string_view label(longest->compactLabel);
  EXPECT_EQ(screenshot::WholeTextPlaces(screenshot::Read(face), label, font, screen), 1) << "on the face";
  EXPECT_EQ(screenshot::WholeTextPlaces(screenshot::Read(open), label, font, screen), 2) << "on the face and in the list";
  DeleteObject(font);
}

TEST_F(SetupE2e, AssociationsAreWrittenAndRemovedKeepingOtherPrograms) {
  player_run::Run(SetupRun("100 press ｷｬﾝｾﾙ\n"));
  // The playlist type belongs to another program.
  const std::u16string other = u"\"\\Windows\\melodeck\" %1";
  ASSERT_TRUE(classes_root::SetDefault(u".dkq", u"dkqfile"));
  ASSERT_TRUE(classes_root::SetDefault(u"dkqfile\\Shell\\Open\\Command", other));

  const std::string boxMid = "現在のﾌｫﾙﾀﾞにmidファイルに関連付ける", boxDkq = "現在のﾌｫﾙﾀﾞにdkqファイルに関連付ける";
  EXPECT_EQ(player_run::Run(SetupRun("100 press " + boxMid + "\n400 press 更新\n700 press ｷｬﾝｾﾙ\n")).exitCode, 0);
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
  EXPECT_EQ(player_run::Run(SetupRun("100 press " + boxMid + "\n300 press " + boxDkq +
                                  "\n600 press 更新\n900 press ｷｬﾝｾﾙ\n"))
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
  ASSERT_TRUE(player_run::WaitForFirstWindow(setup));
  auto playerOptions = SetupRun("");
  playerOptions.arguments = {songPath};
  playerOptions.deviceName = u"COM1:";
  const auto player = player_run::Start(playerOptions);
  ASSERT_TRUE(player_run::WaitForFirstWindow(player));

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
  // Ended and reaped: the host has let their mutexes go.
  for (const auto& running : {setup, player}) run_program::Finish(running.pid, std::chrono::seconds(0));
  EXPECT_FALSE(MutexHeld(u"MDECKSETUP"));
  EXPECT_FALSE(MutexHeld(u"MDECK"));
}

TEST_F(SetupE2e, StartSavesAndStartsThePlayerWithTheChosenFile) {
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}, {960, "80 3C 00"}})};
  smf::Save(sandbox::HostPath("launch.mid"), smf::Build(song));
  const std::string songPath = ce::Utf8FromUtf16(sandbox::DevicePath("launch.mid"));
  player_run::Run(SetupRun("100 press ｷｬﾝｾﾙ\n"));
  // The player that the setup starts is handed to this process when the setup ends.
  ASSERT_TRUE(run_program::AdoptGrandchildren());

  // "起動" saves, asks for a file (typed into the chooser's name box) and ends; the player
  // it starts runs the child script, not the setup's.
  const std::string childShot = sandbox::HostPath("child.png");
  auto options = SetupRun(std::string("100 tap ") + kLeftBox + "\n400 key End\n450 key Back\n500 text 12\n" +
                          "800 press 起動\n0 wait window 開く\n100 text " + songPath + "\n400 press OK\n");
  options.childScript = "0 wait title launch\n100 shot " + childShot + "\n200 quit\n";
  const auto setup = player_run::Start(options);
  const auto result = player_run::Finish(setup);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 12);
  EXPECT_EQ(run_program::FinishAdopted(std::chrono::seconds(30)), 0);
  EXPECT_TRUE(std::filesystem::exists(childShot)) << "the player ran the child script";
  // It played the chosen song to COM1:.
  bool played = false;
  for (const auto& write : sandbox::ReadCapture(setup.capture)) played |= write.hex == "90 3C 64";
  EXPECT_TRUE(played);
  const auto titles = CreatedTitles(setup.events);
  EXPECT_EQ(titles.size(), 3u) << "the setup, the file chooser and the player";
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());

  // Cancelling the chooser still saves and ends the setup, and starts nothing: no program is
  // left behind it, running or ended.
  const auto cancelling = player_run::Start(SetupRun("100 press 起動\n0 wait window 開く\n100 press ｷｬﾝｾﾙ\n"));
  EXPECT_EQ(player_run::Finish(cancelling).exitCode, 0);
  EXPECT_EQ(CreatedTitles(cancelling.events).size(), 2u) << "the setup and the file chooser";
  EXPECT_EQ(run_program::FinishAdopted(std::chrono::seconds(0)), std::nullopt);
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
  // The player that the setup starts is handed to this process when the setup ends.
  ASSERT_TRUE(run_program::AdoptGrandchildren());
  auto options = SetupRun("1200 press 起動\n0 wait window 開く\n100 text at-home.mid\n400 press OK\n");
  options.childScript = "0 wait title at-home\n500 close\n";
  const auto setup = player_run::Start(options);
  const auto result = player_run::Finish(setup);
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(run_program::FinishAdopted(std::chrono::seconds(30)), 0);
  bool played = false;
  for (const auto& write : sandbox::ReadCapture(setup.capture)) played = played || write.hex == "90 3D 64";
  EXPECT_TRUE(played) << "the player played the song found in the home folder";
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
}

}  // namespace

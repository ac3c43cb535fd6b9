// The control gallery run for real: every control of its dialog driven by pen, then by keys,
// a message box and a file dialog over the dialog over the main window answered by the
// script, and a cancelled dialog; headless, then on the SDL screen under Xvfb. Under Xvfb a
// second run is checked at the X server: the window it shows, a click it delivers, and the
// close box clicked there ending the gallery.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sandbox.h"
#include "screenshot.h"

namespace {

using Lines = std::vector<std::string>;

enum class Screen { kHeadless, kXvfb };

struct Point {
  int x = 0, y = 0;
};
using Places = std::map<std::string, Point>;

// The device: \songs\a.mid and \songs\b.mid.
const std::string& Device() {
  static const std::string device = [] {
    const std::string folder = sandbox::HostPath("device");
    std::filesystem::create_directories(folder + "/songs");
    for (const char* song : {"a.mid", "b.mid"}) std::ofstream(folder + "/songs/" + song) << "MThd";
    return folder;
  }();
  return device;
}

// Runs the gallery with `script` and answers what it wrote (killed after 90 s: exit -1).
Lines RunGallery(const std::string& script, Screen screen, int scale = 1, int* exitCode = nullptr) {
  static int runs = 0;
  const std::string name = "gallery" + std::to_string(++runs);
  const std::string scriptPath = sandbox::HostPath(name + ".script"), logPath = sandbox::HostPath(name + ".log");
  std::ofstream(scriptPath) << script;
  std::remove(logPath.c_str());
  setenv("CE_ROOT", Device().c_str(), 1);
  setenv("CE_SCRIPT", scriptPath.c_str(), 1);
  setenv("CE_EVENTS", sandbox::HostPath(name + ".events").c_str(), 1);
  setenv("GALLERY_LOG", logPath.c_str(), 1);
  setenv("CE_SCALE", std::to_string(scale).c_str(), 1);
  unsetenv("CE_MESSAGEBOX");  // the boxes wait for the script
  std::vector<std::string> arguments;
  if (screen == Screen::kHeadless) {
    setenv("CE_DISPLAY", "headless", 1);
  } else {
    unsetenv("CE_DISPLAY");
    // A display of 640 × 480 screen pixels at every scale, as the headless screen has.
    const std::string display = std::to_string(640 * scale) + "x" + std::to_string(480 * scale) + "x24";
    arguments = {"xvfb-run", "-a", "-s", "-screen 0 " + display};
  }
  arguments.push_back(CONTROL_GALLERY);
  const int exited = run_program::Finish(run_program::Start(std::move(arguments)), std::chrono::seconds(90));
  if (exitCode) *exitCode = exited;
  return run_program::Lines(logPath);
}

// A script built step by step, each action `gap` ms after the one before.
class Script {
 public:
  explicit Script(const Places& places) : places_(places) {}
  Script& Add(const std::string& action, int wait = 300) {
    text_ += std::to_string(at_) + " " + action + "\n";
    at_ += wait;
    return *this;
  }
  std::string At(const std::string& place) const {
    const auto found = places_.find(place);
    if (found == places_.end()) {
      ADD_FAILURE() << "the gallery did not say where " << place << " is";
      return "0 0";
    }
    return std::to_string(found->second.x) + " " + std::to_string(found->second.y);
  }
  // Windows that open get a second to stand before the next action.
  Script& Tap(const std::string& place, int wait = 300) { return Add("tap " + At(place), wait); }
  Script& Key(const std::string& key) { return Add("key " + key); }
  Script& Text(const std::string& text) { return Add("text " + text); }
  Script& Press(const std::string& text, int wait = 300) { return Add("press " + text, wait); }
  Script& Drag(const std::string& from, const std::string& to) {
    return Add("down " + At(from)).Add("move " + At(to)).Add("up " + At(to));
  }
  std::string Finish() const { return text_ + std::to_string(at_ + 500) + " quit\n"; }

 private:
  const Places& places_;
  int at_ = 1500;  // the main window stands first
  std::string text_;
};

constexpr int kOpens = 1200;

// The "place NAME X Y" lines of a gallery's log.
void ReadPlaces(const Lines& lines, Places& places) {
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    std::string word, name;
    Point p;
    if (fields >> word >> name >> p.x >> p.y && word == "place") places[name] = p;
  }
}

// Where everything stands, as the gallery itself says on the screen in use: the bar from
// a run that only starts, the dialog's controls from one that opens it.
const Places& PlacesOn(Screen screen, int scale) {
  static std::map<std::pair<Screen, int>, Places> known;
  Places& places = known[{screen, scale}];
  if (!places.empty()) return places;
  ReadPlaces(RunGallery("1500 quit\n", screen, scale), places);
  ReadPlaces(RunGallery(Script(places).Tap("bar.101", 2500).Finish(), screen, scale), places);
  return places;
}

// Every control by pen, the message box answered yes and a file chosen by a typed name
// without its extension, then every control by keys with the box answered no and the file
// dialog cancelled, then a dialog closed with Escape.
std::string FullScript(const Places& at, const std::string& shot) {
  Script s(at);
  s.Tap("bar.103").Tap("bar.102").Tap("bar.101", kOpens);
  s.Tap("1001").Tap("1002").Tap("1003").Tap("1005").Tap("1007").Tap("1009");
  s.Tap("1010").Text("あいう");
  s.Tap("number.end").Key("End").Key("Back").Key("Back").Text("7x8");
  s.Tap("1012").Text("z");
  s.Tap("1013", kOpens).Tap("combo.2");
  s.Tap("list.1").Tap("tab.2").Tap("lv.2").Tap("tv.1");
  s.Drag("thumb", "channel.bottom");
  if (!shot.empty()) s.Add("shot " + shot);
  s.Tap("1020", kOpens).Press("はい");
  s.Tap("1021", kOpens).Text("b").Press("OK", kOpens);
  s.Press("OK", kOpens);

  s.Tap("bar.101", kOpens);
  s.Key("Space");                                // 押す
  s.Key("Tab").Key("Tab").Key("Space");          // チェック
  s.Key("Tab").Key("Space").Key("Space");        // 自動チェック twice
  s.Key("Tab").Key("Down").Key("Space");         // 手動B
  s.Key("Tab").Key("Down");                      // 自動B
  s.Key("Tab").Add("key Return", kOpens).Press("いいえ");
  s.Key("Tab").Add("key Space", kOpens).Press("ｷｬﾝｾﾙ", kOpens);
  s.Key("Tab").Text("abc");                      // edit
  s.Key("Tab").Text("1a23");                     // number, typed over
  s.Key("Tab").Text("x");                        // read-only
  s.Key("Tab").Key("Down").Key("Down");          // combo
  s.Key("Tab").Key("Down").Key("Down");          // list box
  s.Key("Tab").Key("Right");                     // tab
  s.Key("Tab").Key("Down");                      // list view
  s.Key("Tab").Key("End").Key("Right").Key("Down");  // tree: 野菜, open it, にんじん
  s.Key("Tab").Key("Up").Key("Next");            // trackbar
  s.Add("key Return", kOpens);

  s.Tap("bar.101", kOpens).Tap("1002").Add("key Escape", kOpens);
  return s.Finish();
}

// Whether `expected` occur in `lines` in this order, others between them allowed; on
// failure, says which one was missing.
::testing::AssertionResult InOrder(const Lines& lines, const Lines& expected) {
  size_t at = 0;
  for (const std::string& want : expected) {
    while (at < lines.size() && lines[at] != want) ++at;
    if (at == lines.size()) return ::testing::AssertionFailure() << "missing, or out of order: \"" << want << "\"";
    ++at;
  }
  return ::testing::AssertionSuccess();
}

Lines Final(const Lines& lines, size_t which) {
  Lines finals;
  size_t seen = 0;
  for (const std::string& line : lines) {
    if (line.rfind("final ", 0) != 0) continue;
    if (seen / 13 == which) finals.push_back(line);
    ++seen;
  }
  return finals;
}

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void CheckFullRun(const Lines& lines) {
  // The bar: the check button toggles, the disabled one is inert; then pen in the dialog.
  EXPECT_TRUE(InOrder(lines, {"main 103 checked 0", "main 101", "command 1001 0", "command 1002 0", "command 1003 0",
                              "command 1005 0", "command 1007 0", "dialog tap", "command 1010 768",
                              "command 1013 7", "command 1013 1", "command 1014 1", "notify 1015 tabchange 2",
                              "notify 1016 itemchanged 2 3", "notify 1017 selchanged りんご", "vscroll 5 10",
                              "vscroll 8 10", "answer yes", "file \\songs\\b.mid", "command 1 0", "dialog 1"}));
  EXPECT_FALSE(Has(lines, "main 102"));
  EXPECT_EQ(Final(lines, 0), (Lines{"final check 1", "final autocheck 1", "final manual 1005", "final auto 1007",
                                    "final edit あいう", "final number 78", "final readonly 読むだけ",
                                    "final combo 2", "final list 1", "final listview 2 ミ", "final tree りんご",
                                    "final tab 2", "final track 10"}));

  // Keys: Tab through the dialog, Space, arrows, Enter on a focused button and as OK.
  EXPECT_TRUE(InOrder(lines, {"dialog 1", "main 101", "command 1001 0", "command 1002 0", "command 1003 0",
                              "command 1003 0", "command 1005 0", "command 1007 0", "command 1020 0", "answer no",
                              "command 1021 0", "file cancel 0", "command 1013 1", "command 1013 1",
                              "command 1014 1", "notify 1015 tabchange 1", "notify 1016 itemchanged 0 3",
                              "notify 1017 expanded 野菜", "notify 1017 selchanged にんじん", "vscroll 0 2",
                              "vscroll 3 4", "command 1 0", "dialog 1"}));
  EXPECT_EQ(Final(lines, 1), (Lines{"final check 1", "final autocheck 0", "final manual 1005", "final auto 1007",
                                    "final edit abc", "final number 123", "final readonly 読むだけ",
                                    "final combo 2", "final list 1", "final listview 0 ド", "final tree にんじん",
                                    "final tab 1", "final track 4"}));

  // Escape cancels without a final state.
  EXPECT_TRUE(InOrder(lines, {"dialog 1", "main 101", "command 1002 0", "command 2 0", "dialog 2"}));
  EXPECT_EQ(Final(lines, 2), Lines{});
}

TEST(ControlGallery, EveryControlWorksByPenAndKeysHeadless) {
  const Places& at = PlacesOn(Screen::kHeadless, 1);
  int exitCode = -1;
  const Lines lines = RunGallery(FullScript(at, ""), Screen::kHeadless, 1, &exitCode);
  EXPECT_EQ(exitCode, 0);
  CheckFullRun(lines);
}

TEST(ControlGallery, TheSameRunWorksOnTheSdlScreenUnderXvfb) {
  ASSERT_EQ(system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed (tools/install-deps)";
  constexpr int kScale = 3;
  const Places& at = PlacesOn(Screen::kXvfb, kScale);
  ASSERT_NE(at.find("1001"), at.end()) << "the gallery did not open under xvfb-run";
  const std::string shot = sandbox::HostPath("gallery-xvfb.png");
  int exitCode = -1;
  const Lines lines = RunGallery(FullScript(at, shot), Screen::kXvfb, kScale, &exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Has(lines, "screen presented")) << "the gallery fell back to the headless screen";
  CheckFullRun(lines);
  // The shot shows the dialog: the picture's sky beside the static text.
  const Point picture = at.at("1009");
  EXPECT_EQ(screenshot::Read(shot).At(picture.x - 10, picture.y - 10), RGB(0x7E, 0xC8, 0xF0));
}

// Under Xvfb, through the X server alone: the gallery's window is found on the server, with
// its title, a click the server delivers at the command bar's check button reaches it, the
// server's picture of the screen shows the window as the layer drew it (scaled), and a click
// on its close box ends the gallery (status 0) without any script.
TEST(ControlGallery, TheXServerShowsTheWindowAndDeliversItsClicks) {
  ASSERT_EQ(system("command -v xvfb-run xdotool xwd >/dev/null 2>&1"), 0)
      << "xvfb-run, xdotool or xwd is not installed (tools/install-deps)";
  constexpr int kScale = 2;
  const std::string log = sandbox::HostPath("gallery-x.log"), capture = sandbox::HostPath("gallery-x.xwd");
  const std::string driver = sandbox::HostPath("gallery-x.sh");
  std::remove(log.c_str());
  std::remove(capture.c_str());
  // Every wait is on a condition, given up after 30 s: a line in the gallery's log, or the
  // gallery's window mapped on the server (xdotool --sync).
  std::ofstream(driver) << R"sh(set -u
gallery=$1 log=$2 capture=$3 scale=$4
"$gallery" & pid=$!
fail() { echo "$1" >&2; kill $pid; exit 1; }
await() {
  tries=0
  until grep -q "$1" "$log" 2>/dev/null; do
    tries=$((tries + 1)); [ $tries -lt 600 ] || fail "no \"$1\" in the log"; sleep 0.05
  done
}
click() {
  set -- $(grep "^place $1 " "$log" | tail -n 1 | cut -d' ' -f3,4)
  xdotool mousemove --sync $(($1 * scale + scale / 2)) $(($2 * scale + scale / 2)) click 1
}
await '^place close '
window=$(timeout 30 xdotool search --sync --onlyvisible --pid $pid | head -n 1)
[ -n "$window" ] || fail "no window of the gallery on the X server"
[ "$(xdotool getwindowname "$window")" = 見本 ] || fail "the window is not titled 見本"
click bar.103
await '^main 103 checked 0$'
xwd -root -silent -out "$capture" || fail "no capture"
click close
wait $pid
)sh";
  setenv("CE_ROOT", Device().c_str(), 1);
  unsetenv("CE_SCRIPT");
  unsetenv("CE_DISPLAY");
  unsetenv("CE_MESSAGEBOX");
  setenv("CE_SCALE", std::to_string(kScale).c_str(), 1);
  setenv("GALLERY_LOG", log.c_str(), 1);
  const std::string screen = "-screen 0 " + std::to_string(640 * kScale) + "x" + std::to_string(480 * kScale) + "x24";
  const int exitCode = run_program::Finish(
      run_program::Start({"xvfb-run", "-a", "-s", screen, "sh", driver, CONTROL_GALLERY, log, capture,
                          std::to_string(kScale)}),
      std::chrono::seconds(90));
  EXPECT_EQ(exitCode, 0) << "the gallery ends by its close box with status 0";
  const Lines lines = run_program::Lines(log);
  EXPECT_TRUE(InOrder(lines, {"main 103 checked 0", "screen presented"}));

  // The server's picture: the caption bar's blue left of the close box, the close box's
  // grey, and the main window's grey client area below the command bar, each a block of
  // kScale x kScale screen pixels for one of the layer's.
  const screenshot::Shot server = screenshot::ReadXwd(capture);
  ASSERT_FALSE(server.Empty()) << capture;
  Places places;
  ReadPlaces(lines, places);
  ASSERT_EQ(places.count("close"), 1u);
  const Point close = places["close"];
  const struct {
    Point at;
    COLORREF colour;
  } expected[] = {{{close.x - 20, close.y}, RGB(0, 0, 128)},
                  {{close.x - 6, close.y - 6}, RGB(192, 192, 192)},
                  {{120, 140}, RGB(192, 192, 192)}};
  for (const auto& e : expected) {
    for (int dy = 0; dy < kScale; ++dy) {
      for (int dx = 0; dx < kScale; ++dx)
        EXPECT_EQ(server.At(e.at.x * kScale + dx, e.at.y * kScale + dy), e.colour) << e.at.x << "," << e.at.y;
    }
  }
}

}  // namespace

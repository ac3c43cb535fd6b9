// The real player on an X server, read through the server alone (xprop, xdotool, xwininfo,
// xwd): with a window manager that starts after the player's window exists, the window is an
// application window with its class, icons and title, its dialog stays above it, a knob
// dragged with the button held turns at every step, out of the window too, and clicks land where the server shows the
// window after the manager moved it; without a window manager, a modal dialog takes the
// keyboard as it opens and again when clicked, and the wheel scrolls its list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "player_run.h"
#include "run_program.h"
#include "sandbox.h"
#include "smf_writer.h"

namespace {

// Shell helpers every driver starts with. Each wait polls a condition and gives up after
// about ten seconds.
constexpr const char* kHelpers = R"sh(set -u
fail() { echo "FAIL: $1" >&2; kill $pid 2>/dev/null; exit 1; }
await() {
  tries=0
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -lt 200 ] || fail "$2"; sleep 0.05
  done
}
# The window's picture as the server holds it, as a checksum.
picture() { xwd -id "$1" -silent | cksum; }
# The upper left corner of the window on the screen, as the server places it.
corner() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
click() { xdotool mousemove --sync "$1" "$2" click 1; }
# The player's window, then any other visible window of it (the dialog it opens).
await 'xdotool search --onlyvisible --pid $pid' "no window of the player"
main=$(xdotool search --onlyvisible --pid $pid | head -n 1)
other() { xdotool search --onlyvisible --pid $pid | grep -vx "$main" | head -n 1; }
)sh";

// Runs `driver` (after the helpers) in a private Xvfb of 640 × 480 with the player playing
// `song`; answers the driver's exit status (killed after 60 s: -1) and leaves what it said in
// `log`.
int RunOnXServer(const std::string& name, const std::string& driver, const std::string& song, std::string& log) {
  const std::string script = sandbox::HostPath(name + ".sh"), output = sandbox::HostPath(name + ".out");
  std::ofstream(script) << "player=$1 song=$2\n\"$player\" \"$song\" & pid=$!\n" << kHelpers << driver;
  unsetenv("CE_DISPLAY");
  unsetenv("CE_SCRIPT");
  setenv("CE_SCALE", "1", 1);
  setenv("CE_MESSAGEBOX", "auto", 1);
  sandbox::CaptureTo("CE_COM1", name + ".capture");
  const int status = run_program::Finish(
      run_program::Start({"xvfb-run", "-a", "-s", "-screen 0 640x480x24", "sh", "-c",
                          "sh \"$0\" \"$1\" \"$2\" >\"$3\" 2>&1", script, MELODECK, song, output}),
      std::chrono::seconds(60));
  std::ifstream in(output);
  log.assign(std::istreambuf_iterator<char>(in), {});
  return status;
}

class MelodeckDesktop : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(system("command -v xvfb-run xdotool xprop xwininfo xwd openbox >/dev/null 2>&1"), 0)
        << "xvfb-run, xdotool, x11-utils or openbox is missing (tools/install-deps)";
    // The device is set, so the player starts without asking.
    player_run::Options quit;
    quit.script = "0 quit\n";
    player_run::Run(quit);
    // A song of half a minute whose title ends in spaces.
    song_ = player_run::Song("piccolo.mid", 60, 60, 240, 120, {smf::Text(0, 0x03, "1.Piccolo   ")});
  }
  std::string song_;
};

TEST_F(MelodeckDesktop, UnderAWindowManagerTheWindowIsAnApplicationWindow) {
  std::string log;
  const int status = RunOnXServer("managed", R"sh(
openbox >/dev/null 2>&1 & manager=$!
trap 'kill $manager 2>/dev/null' EXIT
await 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' "openbox did not start"
await 'xprop -id $main _NET_FRAME_EXTENTS | grep -q "="' "openbox did not take the player's window"

xprop -id $main WM_CLASS | grep -q '"melodeck", "melodeck"' || fail "class: $(xprop -id $main WM_CLASS)"
if xprop -id $main _NET_WM_STATE | grep -q SKIP; then fail "left out of the taskbar"; fi
icons=$(xprop -id $main _NET_WM_ICON)
echo "$icons" | grep -q 'Icon (16 x 16)' && echo "$icons" | grep -q 'Icon (32 x 32)' || fail "icons: $(echo "$icons" | grep Icon)"

# The title follows the caption: the song's, without its trailing spaces, then Stop's.
await '[ "$(xdotool getwindowname $main)" = 1.Piccolo ]' "title while playing: $(xdotool getwindowname $main)"
set -- $(corner $main)
click $(($1 + 58)) $(($2 + 130))
await '[ "$(xdotool getwindowname $main)" = "Melodeck ver2.00" ]' "title after Stop: $(xdotool getwindowname $main)"

# The settings dialog stays above the player and has the keyboard; Escape closes it.
click $(($1 + 129)) $(($2 + 134))
await '[ -n "$(other)" ]' "no settings dialog"
dialog=$(other)
xprop -id $dialog WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' $main)" || fail "dialog not transient for the player"
await '[ "$(xdotool getwindowfocus)" = $dialog ]' "the dialog does not have the keyboard"
xdotool key Escape
await '[ -z "$(other)" ]' "Escape did not close the dialog"

# Play starts the song again; the title follows.
click $(($1 + 92)) $(($2 + 130))
await '[ "$(xdotool getwindowname $main)" = 1.Piccolo ]' "title after Play: $(xdotool getwindowname $main)"

# The window manager moves the window; the knob is dragged and the exit button clicked where
# the server shows it.
xdotool windowmove --sync $main 120 90
await '[ "$(corner $main)" != "$1 $2" ]' "the window did not move"
set -- $(corner $main)

# The knob turns while the button is held: pressed at nine o'clock, then moved to three
# o'clock and on out of the window (right of it, below it, and past its left side), the
# player writing each new place's master volume before the release. The steps' volumes
# differ from one to the next.
volume() { grep 'F0 7F 7F 04 01 00' "${CE_COM1#capture:}" | tail -n 1 | cut -d ' ' -f 8; }
xdotool mousemove --sync $(($1 + 170)) $(($2 + 127))
xdotool mousedown 1
for step in "203 127" "300 60" "300 150" "120 240" "-40 150"; do
  written=$(volume)
  xdotool mousemove --sync $(($1 + ${step% *})) $(($2 + ${step#* }))
  await '[ "$(volume)" != "$written" ]' "no master volume for the knob at $step before the release"
done
xdotool mouseup 1

click $(($1 + 224)) $(($2 + 164))
await '! kill -0 $pid' "the exit button was not hit"
wait $pid
)sh",
                                  song_, log);
  EXPECT_EQ(status, 0) << log;
}

TEST_F(MelodeckDesktop, WithoutAWindowManagerDialogsTakeTheKeyboardAndTheWheelScrolls) {
  // Enough songs that the file browser's list scrolls.
  for (int i = 0; i < 40; ++i) std::ofstream(sandbox::HostPath("song" + std::to_string(100 + i) + ".mid")) << "MThd";
  std::string log;
  const int status = RunOnXServer("unmanaged", R"sh(
await '[ "$(xdotool getwindowname $main)" = 1.Piccolo ]' "the player is not playing"
set -- $(corner $main)
click $(($1 + 148)) $(($2 + 112))
await '[ -n "$(other)" ]' "no file browser"
browser=$(other)
xprop -id $browser WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' $main)" || fail "file browser not transient for the player"
await '[ "$(xdotool getwindowfocus)" = $browser ]' "the file browser did not take the keyboard as it opened"

# Clicked on its caption bar, the browser takes the keyboard back.
xdotool windowfocus --sync $main
set -- $(corner $browser)
click $(($1 + 10)) $(($2 + 6))
await '[ "$(xdotool getwindowfocus)" = $browser ]' "the clicked file browser did not take the keyboard"

# The wheel over the list (the middle of the browser) scrolls it.
width=$(xwininfo -id $browser | awk '/Width:/ {print $2}')
height=$(xwininfo -id $browser | awk '/Height:/ {print $2}')
xdotool mousemove --sync $(($1 + width / 2)) $(($2 + height / 2))
before=$(picture $browser)
xdotool click 5
await '[ "$(picture $browser)" != "$before" ]' "the wheel did not scroll the list"
xdotool key Escape
await '[ -z "$(other)" ]' "Escape did not close the file browser"
kill $pid
wait $pid
exit 0
)sh",
                                  song_, log);
  EXPECT_EQ(status, 0) << log;
}

}  // namespace

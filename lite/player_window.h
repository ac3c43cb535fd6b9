// The player mode's window: a small dialog without a caption (template 100) that plays the
// song or `.dkq` list named on the command line. It holds the status display's picture,
// a volume trackbar, a close button at the top and the transport bar at the bottom, and it
// keeps the device from suspending while it is open when "Suspend" asks for it. The desktop's
// media controls drive it as its buttons do, and a file they open plays as if the window had
// been started with it.
//
// The window is placed at the stored "Left" and "Top", moved by the arrow keys while the
// trackbar has the focus, and stores its place when it closes.
#pragma once
#include <ce/types.h>

#include <string>

class Playlist;

namespace lite {

class CompactPlayer;

// The player's name on the session bus (org.mpris.MediaPlayer2.melodeck_lite), under which
// it takes media controls and the files of second starts.
inline constexpr const char* kMediaName = "melodeck_lite";

// Commands and messages of the window.
inline constexpr int kCmdClose = 2;
inline constexpr int kCmdPlay = 1000;
inline constexpr int kCmdStop = 1001;
inline constexpr int kCmdPause = 1002;
inline constexpr int kCmdRepeat = 1003;
inline constexpr int kCmdShuffle = 1004;
inline constexpr int kCmdSongEnd = 1005;
inline constexpr int kCmdNext = 1006;
inline constexpr int kCmdPrevious = 1007;
inline constexpr int kCmdVolume = 4000;  // lParam the volume, 0-127
inline constexpr UINT kMsgLoadList = 3000;
inline constexpr UINT kMsgMedia = 3001;  // media controls wait to be run

inline constexpr int kVolumeTrackbar = 1019;
inline constexpr int kPicture = 1021;
inline constexpr int kTransportBar = 2;

// What the window works with; it lives as long as the dialog runs.
struct PlayerWindowSetup {
  HINSTANCE instance;
  CompactPlayer& player;
  Playlist& playlist;
  std::u16string& commandLine;  // the path, used whole; a file handed over replaces it
};

// Runs the window modally with no owner until it is closed.
void RunPlayerWindow(const PlayerWindowSetup& setup);

}  // namespace lite

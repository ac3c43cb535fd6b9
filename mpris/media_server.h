// Desktop media controls: the program's player on the session bus as an MPRIS 2 media
// player (org.mpris.MediaPlayer2.<name>, object /org/mpris/MediaPlayer2), so media keys,
// the desktop's sound menu and playerctl drive it.
//
//   MediaServer media(identity);            // owns the name; a bus thread of its own
//   media.Attach(window, kMediaMessage);    // methods post kMediaMessage to the window
//   case kMediaMessage: media.RunCommands(*this);   // the window's commands run them
//   media.Publish(state);                   // after every change the bus should show
//
// Every sd-bus call stays on the bus thread; the window's thread only queues and publishes.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ce/types.h"

namespace mpris {

enum class Status { kStopped, kPlaying, kPaused };

// What the bus shows, published by the window's thread after every change.
struct MediaState {
  Status status = Status::kStopped;
  bool listLoaded = false;  // CanGoNext / CanGoPrevious
  bool repeat = false;      // LoopStatus "Playlist" / "None"
  bool shuffle = false;     // Shuffle (the random button)
  int volume = 127;         // master volume 0-127 (Volume 0.0-1.0)
  std::u16string title;     // xesam:title, as the display shows it
  std::u16string path;      // the song's path in device form (xesam:url: file:// + host path)
  int track = 0;            // changes at each song: mpris:trackid
  int64_t lengthUs = 0;     // mpris:length, from the song's tempo map
  int64_t positionUs = 0;   // Position at `stamp`; it runs on from there while playing
  std::chrono::steady_clock::time_point stamp;

  bool operator==(const MediaState&) const = default;
};

// Who the program is on the bus.
struct MediaIdentity {
  const char* name;                    // "melodeck" -> org.mpris.MediaPlayer2.melodeck
  const char* identity;                // Identity
  const char* desktopEntry;            // DesktopEntry (the desktop file's name, no suffix)
  std::vector<std::string> mimeTypes;  // SupportedMimeTypes: those the desktop entry lists
  bool loopSettable;                   // false: LoopStatus stays "None" and is read-only
};

// The window's side of each method; called on the window's thread only, from RunCommands.
// Each runs the same command path as the matching button (a refused command does nothing).
class MediaCommands {
 public:
  virtual ~MediaCommands() = default;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void PlayPause() = 0;
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void SetRepeat(bool on) = 0;
  virtual void SetShuffle(bool on) = 0;
  virtual void SetVolume(int volume) = 0;                 // 0-127: the knob or trackbar follows
  virtual void OpenPath(const std::u16string& path) = 0;  // device form: plays as if started with it
  virtual void Quit() = 0;                                // closes as the exit button does
};

struct MediaBus;  // the bus thread and what it shares with the window's thread

class MediaServer {
 public:
  // Starts the bus thread and owns the name. Without a session bus, or with the name owned
  // by another process, it does nothing, silently, and the program runs as before.
  explicit MediaServer(const MediaIdentity& identity);
  ~MediaServer();  // releases the name and joins the thread
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // Methods are queued and `message` is posted to `window`; the window then calls RunCommands.
  void Attach(HWND window, UINT message);
  void RunCommands(MediaCommands& commands);  // window thread
  void Publish(const MediaState& state);      // window thread; PropertiesChanged for what changed

 private:
  std::unique_ptr<MediaBus> bus_;
};

}  // namespace mpris

// Feeds arbitrary bytes to the song loader as a .mid file, measures its length from its
// tempo map, then plays what it loaded on simulated time (a bounded stretch of song time) to
// a port that drops the bytes.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/player.h"
#include "engine/song.h"
#include "engine/song_length.h"
#include "playlist/playlist.h"
#include "recording_owner.h"
#include "settings/settings_key.h"
#include "simulated_play.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kSongBudget = 60 * 1000;
constexpr const char16_t* kSongPath = u"\\song.mid";

fs::path root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/song-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  root = pattern;
  setenv("CE_ROOT", root.c_str(), 1);
  setenv("CE_STATE", root.c_str(), 1);
  setenv("CE_COM1", "null", 1);
  setenv("CE_MESSAGEBOX", "auto", 1);  // a refused song is reported in a box: answer it at once
  if (!SettingsKey().WriteString(settings::kDeviceName, u"COM1:")) abort();
  atexit([] { fs::remove_all(root); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(root / "song.mid", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  RecordingOwner owner;
  Playlist list;
  if (!IsSongFile(kSongPath)) {
    Song refused;
    if (LoadSong(refused, kSongPath, u"", SongNotices{})) __builtin_trap();
    return 0;
  }
  Player player(owner, list);
  player.SetCurrentPath(kSongPath);
  if (!player.PrepareStart()) return 0;  // a header cut short is refused
  if (SongLengthMicroseconds(player.LoadedSong()) < 0) __builtin_trap();
  PlaySimulated(player, kSongBudget);
  return 0;
}

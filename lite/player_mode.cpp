/*
 * Both the playlist and the engine live on this stack frame until the modal window returns.
 */
#include "lite/player_mode.h"

#include "lite/compact_player.h"
#include "lite/player_window.h"
#include "playlist/playlist.h"

namespace lite {

void RunPlayerMode(HINSTANCE instance, std::u16string& path) {
  Playlist playlist;
  CompactPlayer player(playlist);
  RunPlayerWindow({instance, player, playlist, path});
}

}  // namespace lite

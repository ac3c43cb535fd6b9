// Feeds arbitrary bytes to the list reader as a list file, then walks the play order and
// checks that every position it reaches names an entry.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "playlist/playlist.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckPosition(const Playlist& list) {
  Check(list.CurrentPosition() >= 0 && list.CurrentPosition() < list.Count());
  Check(list.Entry(list.CurrentPosition()) != nullptr);
}

}  // namespace

// A device root with a few songs and a subfolder, so folder lines find something.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/playlist-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  root = pattern;
  for (const char* name : {"a.mid", "b.mid", "s/c.mid", "s/d.mid", "s/sub.mid/e.mid", "s/notes.txt"}) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "MThd";
  }
  setenv("CE_ROOT", root.c_str(), 1);
  setenv("CE_STATE", root.c_str(), 1);
  atexit([] { fs::remove_all(root); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(root / "list.dkq", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  Playlist list;
  const Expected<void, PlaylistError> read = list.ReadPlaylist(u"\\list.dkq");
  Check(list.IsActive() == read.has_value());
  Check(list.Count() <= Playlist::kMaxEntries);
  if (!read) {
    Check(list.Count() == 0);
    return 0;
  }

  Check(list.PlayOrder(Playlist::Order::First) == 1);
  CheckPosition(list);
  for (int i = 0; i <= list.Count(); ++i) {
    list.PlayOrder(Playlist::Order::Next);
    CheckPosition(list);
    list.PlayOrder(Playlist::Order::Previous);
    CheckPosition(list);
    list.PlayOrder(Playlist::Order::Random);
    CheckPosition(list);
  }
  list.ClearPlaylist();
  Check(list.Count() == 0 && !list.IsActive());
  return 0;
}

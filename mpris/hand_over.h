// The second start of a player: the file it was started with goes to the instance that runs
// already, over the session bus, instead of being lost.
#pragma once
#include <chrono>
#include <string>

namespace mpris {

// How long a second start waits for the running instance's answer.
inline constexpr std::chrono::milliseconds kHandOverWait{1000};

// Asks the program owning org.mpris.MediaPlayer2.`name` to open `path` (a device path) with
// the media interface's OpenUri and a file:// URI of its host path. True only when that
// program answered the call within `timeout`; false when there is no session bus, no owner
// of the name, an error reply or no answer in time.
bool HandOver(const char* name, const std::u16string& path, std::chrono::milliseconds timeout);

}  // namespace mpris

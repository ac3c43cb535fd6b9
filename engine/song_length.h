// How long a loaded song plays, from its tempo map: for a program that shows or reports
// the whole length before the song has played.
#pragma once
#include <cstdint>

#include "engine/song.h"

// Microseconds from the song's start to the end of its last track, with every tempo event
// of every track taken at its time (a song timed by frames runs at its frame rate); 0 for
// a song without a usable division.
int64_t SongLengthMicroseconds(const Song& song);

// Artwork descriptions (.art): readable text that draws pictures for bitmaps and icons.
// See resources/README.md for the language.
#pragma once
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct Artwork {
  std::vector<Canvas> images;      // in the order the description makes them
  int depth = 24;                  // bits per pixel for bitmaps: 24, or 8 with a palette
  std::vector<std::string> files;  // every file read, the description and its includes
};

// Draws the description at `path`. On failure `error` says where and why
// ("file:line: reason").
bool LoadArtwork(const std::string& path, Artwork* artwork, std::string* error);

}  // namespace art

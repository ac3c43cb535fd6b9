// Pictures as PNG files with an alpha channel (transparent pixels fully transparent), for
// the desktop's icon theme.
#pragma once
#include <string>

#include "canvas.h"

namespace art {
bool WritePngFile(const Canvas& canvas, const std::string& path);
}  // namespace art

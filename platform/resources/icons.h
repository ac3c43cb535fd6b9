// Icons: a colour image and a mask, kept in the kernel's handle table behind HICON.
#pragma once
#include <cstdint>
#include <vector>

#include "ce/resources.h"

namespace ce::resources {

// One image of an icon for the host desktop: 0xAARRGGBB pixels, rows from the top, fully
// transparent where the mask says and opaque elsewhere.
struct HostIconImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// Every image, at its own size, of the icon group that `icon` was loaded from; without an
// icon (or for one made otherwise), the program's icon: its lowest-numbered icon group.
// Empty when there is none. The desktop shows these as a window's icon.
std::vector<HostIconImage> HostIconImages(HICON icon);

// The image of icon group `name` closest to width × height, scaled to exactly that size;
// null with the last error set when missing or damaged.
HICON LoadIconResource(HINSTANCE instance, LPCWSTR name, int width, int height);

}  // namespace ce::resources

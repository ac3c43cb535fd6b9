// Icons: a colour image and a mask, kept in the kernel's handle table behind HICON.
#pragma once
#include "ce/resources.h"

namespace ce::resources {

// The image of icon group `name` closest to width × height, scaled to exactly that size;
// null with the last error set when missing or damaged.
HICON LoadIconResource(HINSTANCE instance, LPCWSTR name, int width, int height);

}  // namespace ce::resources

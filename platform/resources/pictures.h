// Loaded DIBs as the drawing service's 24-bit surfaces.
#pragma once
#include <memory>

#include "gdi/gdi.h"
#include "resources/dib.h"

namespace ce::resources {

// The image's colours; null when memory runs out.
std::shared_ptr<gdi::Surface> ColourSurface(const DibImage& image);
// An icon's mask: white where transparent, black where drawn.
std::shared_ptr<gdi::Surface> MaskSurface(const DibImage& image);
// A copy at another size, each pixel taken from the nearest source pixel.
std::shared_ptr<gdi::Surface> Scaled(const gdi::Surface& source, int width, int height);

// The bitmap resource decoded; null with the last error set when missing or damaged.
std::shared_ptr<gdi::Surface> LoadBitmapSurface(HINSTANCE instance, LPCWSTR name);

}  // namespace ce::resources

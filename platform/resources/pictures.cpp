/*
 * Turns decoded DIBs into 24-bit drawing surfaces and rescales surfaces. Each function hands Make
 * a callback that gives a pixel's 0xRRGGBB value. Make allocates the surface, writes every pixel
 * as blue, green, red bytes, and returns null when allocation fails.
 */
#include "resources/pictures.h"

#include "resources/table.h"

namespace ce::resources {
namespace {

template <class PixelAt>
std::shared_ptr<gdi::Surface> Make(int width, int height, PixelAt pixelAt) {
  auto surface = gdi::Surface::Create(width, height);
  if (!surface) return nullptr;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = surface->Row(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = pixelAt(x, y);
      row[x * 3] = static_cast<uint8_t>(rgb);
      row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  return surface;
}

}  // namespace

std::shared_ptr<gdi::Surface> ColourSurface(const DibImage& image) {
  return Make(image.width, image.height,
              [&image](int x, int y) { return image.colour[static_cast<size_t>(y) * image.width + x]; });
}

std::shared_ptr<gdi::Surface> MaskSurface(const DibImage& image) {
  return Make(image.width, image.height, [&image](int x, int y) {
    return image.mask[static_cast<size_t>(y) * image.width + x] ? 0xFFFFFFu : 0u;
  });
}

std::shared_ptr<gdi::Surface> Scaled(const gdi::Surface& source, int width, int height) {
  return Make(width, height, [&](int x, int y) {
    // Takes the nearest pixel by truncation, using 64-bit products. Scaling 32 wide to 48 maps x =
    // 47 to 47 × 32 / 48 = 31.
    const COLORREF c = source.Pixel(static_cast<int>(static_cast<long long>(x) * source.Width() / width),
                                    static_cast<int>(static_cast<long long>(y) * source.Height() / height));
    // Repacks the COLORREF's channels into 0xRRGGBB for Make.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  });
}

std::shared_ptr<gdi::Surface> LoadBitmapSurface(HINSTANCE instance, LPCWSTR name) {
  const auto data = FindData(instance, name, RT_BITMAP);
  if (!data) return nullptr;
  DibImage image;
  // Decoded as a plain bitmap, so there is no mask. A missing resource already has its error set
  // by FindData.
  if (!DecodeDib(data->data(), data->size(), false, &image)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto surface = ColourSurface(image);
  if (!surface) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return surface;
}

}  // namespace ce::resources

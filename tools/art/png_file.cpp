/*
 * Flattens a canvas into 8-bit RGBA rows, top row first, and hands them to libpng's simplified
 * writer; opaque pixels get alpha 255, all others 0.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace art {

bool WritePngFile(const Canvas& canvas, const std::string& path) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(canvas.Width()) * canvas.Height() * 4);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Colour c = canvas.At(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(c.opaque ? 255 : 0)});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.Width());
  image.height = static_cast<png_uint_32>(canvas.Height());
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng the rows lie back to back, as the loop above fills them; a
  // nonzero return means the file was written.
  const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}

}  // namespace art

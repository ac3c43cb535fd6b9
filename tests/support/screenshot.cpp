#include "screenshot.h"

#include <png.h>

namespace screenshot {

COLORREF Shot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

Shot Read(const std::string& hostPath) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
  } else {
    shot.rgb.clear();
  }
  png_image_free(&image);
  return shot;
}

}  // namespace screenshot

#include "screenshot.h"

#include <ce/resources.h>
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

Picture::Picture(WORD id) : bitmap_(LoadBitmapW(nullptr, MAKEINTRESOURCEW(id))), dc_(CreateCompatibleDC(nullptr)) {
  SelectObject(dc_, bitmap_);
}

Picture::~Picture() {
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

bool SameBlock(const Shot& shot, int x, int y, const Picture& picture, int px, int py, int w, int h) {
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx)
      if (shot.At(x + dx, y + dy) != picture.At(px + dx, py + dy)) return false;
  return true;
}

}  // namespace screenshot

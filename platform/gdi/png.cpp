// PNG output of surfaces through libpng's whole-image writer.
#include <png.h>

#include <cstring>

#include "gdi/objects.h"

namespace ce::gdi {

// Answers false for a zero-sized surface without calling libpng; otherwise the rows go out as
// 8-bit BGR, matching the surface's byte order, and the padded stride lets libpng skip each row's
// padding.
bool WritePng(const Surface& surface, const std::string& hostPath) {
  if (surface.Width() == 0 || surface.Height() == 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.Width());
  image.height = static_cast<png_uint_32>(surface.Height());
  image.format = PNG_FORMAT_BGR;
  const bool written = png_image_write_to_file(&image, hostPath.c_str(), 0, surface.Row(0),
                                               static_cast<png_int_32>(surface.Stride()), nullptr) != 0;
  // Freed whether or not the write succeeded.
  png_image_free(&image);
  return written;
}

}  // namespace ce::gdi

bool ce::SaveBitmapPng(HBITMAP bitmap, const std::string& hostPath) {
  auto object = ce::gdi::Find<ce::gdi::Bitmap>(bitmap);
  if (!object) return false;
  // Holding the drawing lock keeps the pixels from changing while libpng reads them.
  std::lock_guard guard(ce::gdi::DrawingLock());
  return ce::gdi::WritePng(*object->surface, hostPath);
}

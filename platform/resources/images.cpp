// LoadBitmapW and LoadImageW: bitmap and icon resources as drawing objects.
#include "resources/icons.h"
#include "resources/pictures.h"

// Returns null when the resource is missing or damaged, with the last error set by
// LoadBitmapSurface.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  auto surface = ce::resources::LoadBitmapSurface(instance, name);
  if (!surface) return nullptr;
  return ce::gdi::CreateBitmapFromSurface(std::move(surface));
}

// Files are refused. cx and cy apply only to icons, so bitmaps load at their stored size; other
// flags are ignored.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (flags & LR_LOADFROMFILE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  switch (type) {
    case IMAGE_BITMAP:
      return reinterpret_cast<HANDLE>(LoadBitmapW(instance, name));
    case IMAGE_ICON:
      return reinterpret_cast<HANDLE>(ce::resources::LoadIconResource(instance, name, cx, cy));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

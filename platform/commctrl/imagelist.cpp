// Image lists: each picture is a colour bitmap and, in a masked list, a mask bitmap (white
// where the picture is transparent), both of the list's size. Drawing clears the opaque
// pixels through the mask and lays the colour picture into them, as icons are drawn.
#include "ce/imagelist.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "ce/gdi.h"
#include "ce/resources.h"
#include "kernel/handles.h"

namespace ce::commctrl {
namespace {

// ImageList_Create refuses a side under 1 or over this.
constexpr int kMaxSide = 256;
// The most pictures an append allows, and the most the initial reservation asks for.
constexpr int kMaxImages = 4096;

// The list owns both bitmaps; they are deleted when the list is destroyed or when the picture is
// replaced.
struct Picture {
  HBITMAP colour = nullptr;
  HBITMAP mask = nullptr;  // null in a list without ILC_MASK
};

// Lives in the kernel's handle table. Each call holds a shared pointer from Find, so a list that
// is removed meanwhile stays alive until the call ends.
class ImageList : public kernel::Object {
 public:
  // ImageList_Create passes a grow of at least 1.
  ImageList(int cx, int cy, bool withMask, int growBy) : width(cx), height(cy), masked(withMask), grow(growBy) {}
  ~ImageList() override {
    for (const Picture& p : pictures) {
      DeleteObject(p.colour);
      if (p.mask) DeleteObject(p.mask);
    }
  }
  const int width;
  const int height;
  const bool masked;
  const int grow;
  std::mutex lock;  // guards pictures
  std::vector<Picture> pictures;
};

// A null answer is taken as an invalid handle by every caller.
std::shared_ptr<ImageList> Find(HIMAGELIST list) {
  return kernel::LookupAs<ImageList>(static_cast<HANDLE>(static_cast<void*>(list)));
}

// A bitmap of the list's size holding one step of the icon (DI_IMAGE or DI_MASK), scaled;
// with DI_NORMAL the icon is drawn over the window colour, for lists without a mask.
HBITMAP Render(HICON icon, int width, int height, UINT step) {
  // The bitmap is filled white first, so pixels the icon does not cover are white; in a DI_MASK
  // bitmap that marks them transparent.
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(memory, width, height) : nullptr;
  HGDIOBJ previous = (memory && bitmap) ? SelectObject(memory, bitmap) : nullptr;
  bool drawn = false;
  if (previous) {
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // DrawIconEx scales the icon to the list's width and height.
    drawn = DrawIconEx(memory, 0, 0, icon, width, height, 0, nullptr, step) != FALSE;
    SelectObject(memory, previous);
  }
  if (memory) DeleteDC(memory);
  // On any failure the bitmap is deleted and null answered.
  if (!drawn && bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  return bitmap;
}

// Copies from the bitmap's top-left corner with the given raster operation. It answers FALSE when
// the bitmap cannot be selected or the copy fails, and it restores the context's previous
// selection.
BOOL Blit(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, DWORD rop) {
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return FALSE;
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const BOOL drawn = previous && BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
  if (previous) SelectObject(memory, previous);
  DeleteDC(memory);
  return drawn;
}

}  // namespace
}  // namespace ce::commctrl

using ce::commctrl::ImageList;

// Of the flags only ILC_MASK is read. initial only reserves room, clamped to 0 through 4096, and a
// grow below 1 becomes 1.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx < 1 || cy < 1 || cx > ce::commctrl::kMaxSide || cy > ce::commctrl::kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_shared<ImageList>(cx, cy, (flags & ILC_MASK) != 0, std::max(1, grow));
  list->pictures.reserve(static_cast<size_t>(std::clamp(initial, 0, ce::commctrl::kMaxImages)));
  // The handle returned is the kernel handle of the list.
  return reinterpret_cast<HIMAGELIST>(ce::kernel::Insert(std::move(list)));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  // Find runs first, so a handle that does not resolve to an image list fails without being
  // removed.
  if (!ce::commctrl::Find(list) || !ce::kernel::Remove(static_cast<HANDLE>(static_cast<void*>(list)))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  const auto list = ce::commctrl::Find(handle);
  if (!list) return 0;
  std::lock_guard guard(list->lock);
  return static_cast<int>(list->pictures.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  const auto list = ce::commctrl::Find(handle);
  if (!list || !cx || !cy) return FALSE;
  *cx = list->width;
  *cy = list->height;
  return TRUE;
}

// Both bitmaps are rendered before the lock is taken, so drawing the icon happens outside it.
int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  const auto list = ce::commctrl::Find(handle);
  if (!list) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  ce::commctrl::Picture picture;
  // A masked list keeps the icon's image and mask separately; an unmasked one keeps the icon
  // already drawn over white.
  picture.colour = ce::commctrl::Render(icon, list->width, list->height, list->masked ? DI_IMAGE : DI_NORMAL);
  picture.mask = list->masked ? ce::commctrl::Render(icon, list->width, list->height, DI_MASK) : nullptr;
  if (!picture.colour || (list->masked && !picture.mask)) {
    if (picture.colour) DeleteObject(picture.colour);
    if (picture.mask) DeleteObject(picture.mask);
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  std::lock_guard guard(list->lock);
  auto& pictures = list->pictures;
  // Only -1 appends. Any other index replaces an existing picture and fails outside the current
  // range, so nothing is inserted in the middle.
  const bool append = index == -1;
  if ((append && pictures.size() >= static_cast<size_t>(ce::commctrl::kMaxImages)) ||
      (!append && (index < 0 || static_cast<size_t>(index) >= pictures.size()))) {
    DeleteObject(picture.colour);
    if (picture.mask) DeleteObject(picture.mask);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (append) {
    // Room grows in steps of grow: with grow 4 and 8 pictures at full capacity, the list reserves
    // 12.
    if (pictures.size() == pictures.capacity()) pictures.reserve(pictures.size() + static_cast<size_t>(list->grow));
    pictures.push_back(picture);
    return static_cast<int>(pictures.size() - 1);
  }
  // After the swap picture holds the old pair, which is then deleted.
  std::swap(pictures[static_cast<size_t>(index)], picture);
  DeleteObject(picture.colour);
  if (picture.mask) DeleteObject(picture.mask);
  return index;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style) {
  const auto list = ce::commctrl::Find(handle);
  if (!list) return FALSE;
  std::lock_guard guard(list->lock);
  if (index < 0 || static_cast<size_t>(index) >= list->pictures.size()) return FALSE;
  const ce::commctrl::Picture& p = list->pictures[static_cast<size_t>(index)];
  const int w = list->width, h = list->height;
  // ILD_MASK draws the mask alone and fails for a list without masks; other style bits are not
  // read.
  if (style & ILD_MASK) return p.mask ? ce::commctrl::Blit(dc, x, y, w, h, p.mask, SRCCOPY) : FALSE;
  // Without a mask the whole rectangle is copied opaque.
  if (!p.mask) return ce::commctrl::Blit(dc, x, y, w, h, p.colour, SRCCOPY);
  // SRCAND with the mask blackens the opaque pixels and keeps the rest; SRCINVERT then XORs the
  // colour picture in, which on the black pixels leaves its colours. The colour pass runs only if
  // the mask pass succeeded.
  return ce::commctrl::Blit(dc, x, y, w, h, p.mask, SRCAND) && ce::commctrl::Blit(dc, x, y, w, h, p.colour, SRCINVERT);
}

// Loading icons from icon groups, drawing them through their masks, and releasing them.
#include "resources/icons.h"

#include <cstdlib>
#include <cstring>

#include "kernel/handles.h"
#include "resources/pictures.h"
#include "resources/table.h"

namespace ce::resources {
namespace {

constexpr int kDefaultIconSize = 32;
constexpr int kMaxIconSide = 1024;

// A loaded icon in the kernel handle table. It holds colour and mask already scaled to the size
// asked for at load time, and the group number that HostIconImages uses to find the group again.
class Icon : public kernel::Object {
 public:
  Icon(std::shared_ptr<gdi::Surface> c, std::shared_ptr<gdi::Surface> m, WORD g = 0)
      : colour(std::move(c)), mask(std::move(m)), group(g) {}
  const std::shared_ptr<gdi::Surface> colour;  // never drawn on, so shared freely
  const std::shared_ptr<gdi::Surface> mask;
  const WORD group;  // the icon group it was loaded from; 0 when none
};

// DestroyIcon, GetIconInfo and DrawIconEx report ERROR_INVALID_HANDLE when this returns null.
// HostIconImages falls back to the program's icon instead.
std::shared_ptr<Icon> FindIcon(HICON icon) {
  return kernel::LookupAs<Icon>(static_cast<HANDLE>(static_cast<void*>(icon)));
}

// The entries of an icon group directory; empty when it is damaged.
std::vector<GRPICONDIRENTRY> GroupEntries(std::span<const BYTE> group) {
  if (group.size() < sizeof(GRPICONDIR)) return {};
  GRPICONDIR directory;
  std::memcpy(&directory, group.data(), sizeof directory);
  // The reserved word must be 0 and the type 1, and the directory must hold idCount whole entries.
  // The copies use memcpy because the bytes carry no alignment.
  if (directory.idReserved != 0 || directory.idType != 1 ||
      sizeof(GRPICONDIR) + directory.idCount * sizeof(GRPICONDIRENTRY) > group.size())
    return {};
  std::vector<GRPICONDIRENTRY> entries(directory.idCount);
  if (!entries.empty())
    std::memcpy(entries.data(), group.data() + sizeof(GRPICONDIR), entries.size() * sizeof(GRPICONDIRENTRY));
  return entries;
}

// The number of the group's image closest in size to width × height (more colours win a tie).
std::optional<WORD> ChooseImage(std::span<const BYTE> group, int width, int height) {
  std::optional<WORD> best;
  long bestDistance = 0;
  WORD bestBits = 0;
  for (const GRPICONDIRENTRY& entry : GroupEntries(group)) {
    // A width or height byte of 0 stands for 256.
    const long distance = std::labs((entry.bWidth ? entry.bWidth : 256) - width) +
                          std::labs((entry.bHeight ? entry.bHeight : 256) - height);
    // Replacing needs a strictly smaller distance, or more bits at equal distance, so the first of
    // full ties wins. Asked for 32×32, a 16×16 and a 48×48 entry both score 32, and the one with
    // more bits wins.
    if (!best || distance < bestDistance || (distance == bestDistance && entry.wBitCount > bestBits)) {
      best = entry.nId;
      bestDistance = distance;
      bestBits = entry.wBitCount;
    }
  }
  return best;
}

// Brings a surface to width × height unless it already is.
std::shared_ptr<gdi::Surface> Sized(std::shared_ptr<gdi::Surface> surface, int width, int height) {
  // Null passes through. A surface already at that size comes back as the same object, not a copy.
  if (!surface || (surface->Width() == width && surface->Height() == height)) return surface;
  return Scaled(*surface, width, height);
}

std::shared_ptr<gdi::Surface> Copy(const gdi::Surface& surface) {
  return Scaled(surface, surface.Width(), surface.Height());
}

}  // namespace

HICON LoadIconResource(HINSTANCE instance, LPCWSTR name, int width, int height) {
  // Zero on either side means 32; a negative side or one above 1024 is refused.
  if (width == 0) width = kDefaultIconSize;
  if (height == 0) height = kDefaultIconSize;
  if (width < 0 || height < 0 || width > kMaxIconSide || height > kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto group = FindData(instance, name, RT_GROUP_ICON);
  if (!group) return nullptr;
  const auto chosen = ChooseImage(*group, width, height);
  // A damaged or empty group leaves chosen empty. That case, a missing image and a failed decode
  // all end as ERROR_INVALID_DATA, replacing any error FindData set.
  const auto data = chosen ? FindData(instance, MAKEINTRESOURCEW(*chosen), RT_ICON) : std::nullopt;
  DibImage image;
  if (!data || !DecodeDib(data->data(), data->size(), true, &image)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // Scaling happens now, so later draws at size 0 use the size asked for here.
  auto colour = Sized(ColourSurface(image), width, height);
  auto mask = Sized(MaskSurface(image), width, height);
  if (!colour || !mask) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only a numeric name is remembered. A string name stores 0, and HostIconImages then falls back
  // to the lowest-numbered group.
  const WORD number = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<uintptr_t>(name)) : 0;
  return reinterpret_cast<HICON>(kernel::Insert(std::make_shared<Icon>(std::move(colour), std::move(mask), number)));
}

std::vector<HostIconImage> HostIconImages(HICON icon) {
  const auto found = FindIcon(icon);
  std::optional<WORD> number;
  if (found && found->group) number = found->group;
  if (!number) number = LowestNumber(RT_GROUP_ICON);
  const auto group = number ? FindData(nullptr, MAKEINTRESOURCEW(*number), RT_GROUP_ICON) : std::nullopt;
  std::vector<HostIconImage> images;
  if (!group) return images;
  for (const GRPICONDIRENTRY& entry : GroupEntries(*group)) {
    const auto data = FindData(nullptr, MAKEINTRESOURCEW(entry.nId), RT_ICON);
    DibImage image;
    // Images that are missing or fail to decode are skipped, not reported.
    if (!data || !DecodeDib(data->data(), data->size(), true, &image)) continue;
    HostIconImage made{image.width, image.height, {}};
    made.argb.reserve(image.colour.size());
    for (size_t i = 0; i < image.colour.size(); ++i)
      made.argb.push_back(i < image.mask.size() && image.mask[i] ? 0u : 0xFF000000u | image.colour[i]);
    images.push_back(std::move(made));
  }
  return images;
}

}  // namespace ce::resources

using ce::resources::FindIcon;
using ce::resources::kMaxIconSide;

BOOL DestroyIcon(HICON icon) {
  // Removal is tried only after FindIcon finds an icon behind the handle.
  if (!FindIcon(icon) || !ce::kernel::Remove(static_cast<HANDLE>(static_cast<void*>(icon)))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL GetIconInfo(HICON icon, PICONINFO info) {
  const auto found = FindIcon(icon);
  if (!found || !info) {
    SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Copies are made so the bitmaps handed out share no surface with the icon; if either bitmap
  // fails, the other is deleted. The hotspot is the colour image's centre, so 32×32 gives 16, 16.
  HBITMAP mask = ce::gdi::CreateBitmapFromSurface(ce::resources::Copy(*found->mask));
  HBITMAP colour = ce::gdi::CreateBitmapFromSurface(ce::resources::Copy(*found->colour));
  if (!mask || !colour) {
    if (mask) DeleteObject(mask);
    if (colour) DeleteObject(colour);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *info = {TRUE, static_cast<DWORD>(found->colour->Width() / 2), static_cast<DWORD>(found->colour->Height() / 2),
           mask, colour};
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT flags) {
  const auto found = FindIcon(icon);
  // At least one of DI_NORMAL's bits must be set. The step argument is ignored.
  if (!found || (flags & DI_NORMAL) == 0 || cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide) {
    SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const int width = cx ? cx : found->colour->Width();
  const int height = cy ? cy : found->colour->Height();
  const auto colour = ce::resources::Sized(found->colour, width, height);
  const auto mask = ce::resources::Sized(found->mask, width, height);
  HDC memory = CreateCompatibleDC(dc);
  if (!colour || !mask || !memory) {
    if (memory) DeleteDC(memory);
    // With no memory DC, the target DC is reported as the invalid handle; otherwise scaling ran
    // out of memory.
    SetLastError(memory ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The background goes down first so that the masked image lands on it.
  if (background) {
    const RECT area{x, y, x + width, y + height};
    FillRect(dc, &area, background);
  }
  // Draws through a temporary bitmap selected into the memory DC, and restores the previous
  // selection before the bitmap is deleted. False if creating, selecting or blitting fails.
  const auto blit = [&](const std::shared_ptr<ce::gdi::Surface>& surface, DWORD rop) {
    HBITMAP bitmap = ce::gdi::CreateBitmapFromSurface(surface);
    HGDIOBJ previous = bitmap ? SelectObject(memory, bitmap) : nullptr;
    const BOOL drawn = previous && BitBlt(dc, x, y, width, height, memory, 0, 0, rop);
    if (previous) SelectObject(memory, previous);
    if (bitmap) DeleteObject(bitmap);
    return drawn;
  };
  // The mask clears the drawn pixels, then the colour image is laid into them.
  BOOL drawn = FALSE;
  if ((flags & DI_NORMAL) == DI_NORMAL) {
    // SRCAND keeps the destination where the mask is white and blackens it where the mask is
    // black; SRCINVERT then XORs the colour in. The colour pass is skipped if the mask pass fails.
    drawn = blit(mask, SRCAND) && blit(colour, SRCINVERT);
  } else {
    // With only DI_MASK or only DI_IMAGE set, that one image is copied unmasked.
    drawn = blit(flags & DI_MASK ? mask : colour, SRCCOPY);
  }
  DeleteDC(memory);
  return drawn;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// Finding resources by number and loading bitmaps from the compiled test script.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ce/platform.h"

namespace {

HINSTANCE Self() { return GetModuleHandleW(nullptr); }

// The pixels of a bitmap, read through a memory DC.
std::vector<std::vector<COLORREF>> Pixels(HBITMAP bitmap) {
  // The pixels are read top row first into rows[y][x]. Every loaded bitmap is expected to be 24
  // bits deep, even one stored with a palette.
  BITMAP info{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 24);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<std::vector<COLORREF>> rows(info.bmHeight, std::vector<COLORREF>(info.bmWidth));
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) rows[y][x] = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return rows;
}

TEST(ResourceLoading, FindsLocksAndSizesAResource) {
  // A null instance must find the executable's own resources too.
  for (HINSTANCE instance : {Self(), static_cast<HINSTANCE>(nullptr)}) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(201), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(instance, found);
    ASSERT_NE(loaded, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    ASSERT_NE(data, nullptr);
    // A 40-byte header and three rows of 5 × 3 bytes padded to 16.
    EXPECT_EQ(SizeofResource(instance, found), 40u + 3 * 16);
    // The first byte is the info header's size, so the resource holds a bare DIB without a .bmp
    // file header. Each 5-pixel row takes 15 bytes, padded to 16.
    EXPECT_EQ(data[0], 40);
    EXPECT_EQ(ce::ResourceExtent(data), SizeofResource(instance, found));
    // For a pointer inside a resource, the extent is the number of bytes from it to the resource's
    // end.
    EXPECT_EQ(ce::ResourceExtent(data + 10), SizeofResource(instance, found) - 10);
  }
  int local = 0;
  // A pointer outside any resource data has no extent.
  EXPECT_EQ(ce::ResourceExtent(&local), 0u);
}

TEST(ResourceLoading, MissingResourcesFailCleanly) {
  // An address that is not the handle of any loaded module.
  const HINSTANCE foreign = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x20000));
  struct Case {
    const char* what;
    HINSTANCE instance;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // Number 401 exists but is a dialog. "BITMAP" as a string is a named type, distinct from the
  // numeric RT_BITMAP.
  const Case cases[] = {
      {"unknown number", Self(), MAKEINTRESOURCEW(999), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"number of another type", Self(), MAKEINTRESOURCEW(401), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"named resource", Self(), u"SKIN", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"type without resources", Self(), MAKEINTRESOURCEW(201), RT_STRING, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"named type", Self(), MAKEINTRESOURCEW(201), u"BITMAP", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"another module", foreign, MAKEINTRESOURCEW(201), RT_BITMAP, ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.instance, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    // Only bitmap lookups also go through the loading calls, which must fail the same way.
    if (c.type == RT_BITMAP) {
      EXPECT_EQ(LoadBitmapW(c.instance, c.name), nullptr);
      EXPECT_EQ(LoadImageW(c.instance, c.name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR), nullptr);
    }
  }
  // Handles that were never given out.
  EXPECT_EQ(LoadResource(Self(), reinterpret_cast<HRSRC>(static_cast<uintptr_t>(0x1234))), nullptr);
  EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x1234))), nullptr);
  HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(201), RT_BITMAP);
  // A resource handle is not a loaded handle, so locking it must fail.
  EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(found)), nullptr);
  // A known handle paired with the wrong module gives no size.
  EXPECT_EQ(SizeofResource(foreign, found), 0u);
}

TEST(ResourceLoading, TwentyFourBitBitmapKeepsEveryPixel) {
  HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(201));
  ASSERT_NE(bitmap, nullptr);
  const COLORREF r = RGB(255, 0, 0), g = RGB(0, 255, 0), b = RGB(0, 0, 255), w = RGB(255, 255, 255),
                 k = RGB(0, 0, 0), c = RGB(0x12, 0x34, 0x56);
  // Row 0 is the top row; the third row is entirely 0x123456.
  const std::vector<std::vector<COLORREF>> expected = {{r, g, b, w, k}, {k, w, b, g, r}, {c, c, c, c, c}};
  EXPECT_EQ(Pixels(bitmap), expected);
  EXPECT_TRUE(DeleteObject(bitmap));

  // LoadImageW returns a generic HANDLE, so it is cast to a bitmap through void*.
  auto image = static_cast<HBITMAP>(static_cast<void*>(
      LoadImageW(Self(), MAKEINTRESOURCEW(201), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Pixels(image), expected);
  DeleteObject(image);
}

TEST(ResourceLoading, PaletteBitmapLoadsAsTwentyFourBits) {
  HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(202));
  ASSERT_NE(bitmap, nullptr);
  const COLORREF a = RGB(0x10, 0x20, 0x30), b = RGB(0xFF, 0xEE, 0x00), c = RGB(0x00, 0x01, 0x67);
  EXPECT_EQ(Pixels(bitmap), (std::vector<std::vector<COLORREF>>{{a, b, c}, {c, b, a}}));
  DeleteObject(bitmap);
}

// A 2 × 2 DIB with the given bits per pixel and palette, for damaging one field at a time.
std::vector<BYTE> SmallDib(int bitCount, uint32_t paletteCount, int height = 2) {
  // Builds a 40-byte header with width 2 at offset 4, height at 8, one plane at 12, bit count at
  // 14 and palette count at 32.
  std::vector<BYTE> dib(40, 0);
  const auto put32 = [&dib](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
  put32(0, 40);
  put32(4, 2);
  put32(8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = static_cast<BYTE>(bitCount);
  put32(32, paletteCount);
  // Palette entries are all 0x80, so every entry is mid grey.
  dib.resize(dib.size() + paletteCount * 4, 0x80);
  // Always two rows, each padded to 4 bytes. For 24 bits, (48 + 31) / 32 = 2 gives 8 bytes a row;
  // for 1 bit a row takes 4.
  dib.resize(dib.size() + 4 * 2 * ((2 * bitCount + 31) / 32), 0);
  return dib;
}

TEST(ResourceLoading, DamagedBitmapsAreRefused) {
  struct Case {
    const char* what;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases;
  // Takes its own copy of the DIB and changes one byte, so each case damages exactly one field.
  const auto damaged = [&cases](const char* what, std::vector<BYTE> dib, size_t at, BYTE value) {
    dib[at] = value;
    cases.push_back({what, std::move(dib)});
  };
  {
    auto dib = SmallDib(24, 0);
    dib.resize(30);
    cases.push_back({"header cut short", dib});
  }
  {
    auto dib = SmallDib(24, 0);
    dib.pop_back();
    cases.push_back({"last row cut short", dib});
  }
  {
    auto dib = SmallDib(8, 2);
    // 40 + 4 bytes holds only the first of the two palette entries.
    dib.resize(40 + 4);
    cases.push_back({"palette cut short", dib});
  }
  damaged("16 bits per pixel", SmallDib(24, 0), 14, 16);
  damaged("compressed", SmallDib(8, 2), 16, 1);
  damaged("two planes", SmallDib(24, 0), 12, 2);
  // The header size becomes 0x1028, far beyond the data.
  damaged("header size past the end", SmallDib(24, 0), 1, 0x10);
  // One bit per pixel allows at most two palette entries.
  damaged("palette larger than the depth allows", SmallDib(1, 2), 32, 3);
  damaged("zero width", SmallDib(24, 0), 4, 0);
  // Byte 7 is the width's top byte, which turns it into 0x40000002.
  damaged("huge width", SmallDib(24, 0), 7, 0x40);
  cases.push_back({"zero height", SmallDib(24, 0, 0)});

  static std::vector<std::vector<BYTE>> keep;  // resource data lives for the whole run
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    keep.push_back(cases[i].data);
    // Each case gets its own number from 7000 upward, so earlier registrations cannot answer for
    // it.
    const WORD id = static_cast<WORD>(7000 + i);
    // The entries are static like the data they point to, so they also outlive this test.
    static std::vector<ce::ResourceEntry> entries;
    entries.push_back({2, id, keep.back().data(), static_cast<DWORD>(keep.back().size())});
    ASSERT_TRUE(ce::RegisterResources(&entries.back(), 1));
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(Self(), MAKEINTRESOURCEW(id)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

TEST(ResourceLoading, LaterTablesTakePrecedence) {
  // Two 2 × 2 one-bit bitmaps under one number, all pixels index 0: grey, then red.
  static const std::vector<BYTE> grey = SmallDib(1, 2);
  // Palette entry 0 is stored blue, green, red, so 0, 0, 0xFF is pure red.
  static const std::vector<BYTE> red = [] {
    auto d = SmallDib(1, 2);
    d[40] = 0x00;
    d[41] = 0x00;
    d[42] = 0xFF;
    return d;
  }();
  static const ce::ResourceEntry first{2, 7600, grey.data(), static_cast<DWORD>(grey.size())};
  static const ce::ResourceEntry second{2, 7600, red.data(), static_cast<DWORD>(red.size())};
  // Registers one entry, loads number 7600 and returns its bottom-right pixel. It returns
  // CLR_INVALID without calling Pixels when loading fails.
  const auto colourAfter = [](const ce::ResourceEntry& entry) {
    EXPECT_TRUE(ce::RegisterResources(&entry, 1));
    HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(7600));
    EXPECT_NE(bitmap, nullptr);
    const COLORREF colour = bitmap ? Pixels(bitmap)[1][1] : CLR_INVALID;
    DeleteObject(bitmap);
    return colour;
  };
  EXPECT_EQ(colourAfter(first), RGB(0x80, 0x80, 0x80));
  // Registered second under the same number, the red bitmap is the one that loads.
  EXPECT_EQ(colourAfter(second), RGB(255, 0, 0));
}

}  // namespace

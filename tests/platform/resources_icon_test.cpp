// Icons from the compiled test script: picking the image by size, masks, drawing, release.
// Icon 301 is a red 8 × 8 square at (4, 4) on a transparent 16 × 16 ground, and a blue
// 16 × 16 square at (8, 8) on a transparent 32 × 32 ground.
#include <gtest/gtest.h>

#include <vector>

#include "ce/platform.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGround = RGB(0x12, 0x80, 0xFE);

HINSTANCE Self() { return GetModuleHandleW(nullptr); }

HICON Load(int size) {
  return reinterpret_cast<HICON>(LoadImageW(Self(), MAKEINTRESOURCEW(301), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// A memory DC on a new size × size bitmap filled with kGround; released with the fixture.
class Canvas {
 public:
  explicit Canvas(int size) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(dc_, size, size)) {
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH ground = CreateSolidBrush(kGround);
    const RECT all{0, 0, size, size};
    FillRect(dc_, &all, ground);
    DeleteObject(ground);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

struct Info {
  int width = 0;
  COLORREF colour = CLR_INVALID, mask = CLR_INVALID;
};

// Size of the icon and the colour and mask pixels at (x, y), read through GetIconInfo.
Info Probe(HICON icon, int x, int y) {
  ICONINFO info{};
  Info result;
  if (!GetIconInfo(icon, &info)) return result;
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  result.width = bm.bmWidth;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, info.hbmColor);
  result.colour = GetPixel(dc, x, y);
  SelectObject(dc, info.hbmMask);
  result.mask = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return result;
}

TEST(ResourceIcons, PicksTheImageClosestInSize) {
  struct Case {
    int asked;
    int width;
    int x, y;
    COLORREF colour;
  };
  const Case cases[] = {
      {16, 16, 4, 4, kRed}, {32, 32, 8, 8, kBlue}, {0, 32, 23, 23, kBlue},
      // 20 is nearer 16: the red image, stretched 16 → 20 (source pixel 4 lands at 5).
      {20, 20, 5, 5, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    HICON icon = Load(c.asked);
    ASSERT_NE(icon, nullptr);
    const Info inside = Probe(icon, c.x, c.y);
    EXPECT_EQ(inside.width, c.width);
    EXPECT_EQ(inside.colour, c.colour);
    EXPECT_EQ(inside.mask, kBlack);
    const Info corner = Probe(icon, 0, 0);
    EXPECT_EQ(corner.colour, kBlack);
    EXPECT_EQ(corner.mask, kWhite);
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

TEST(ResourceIcons, DrawingKeepsTheGroundWhereTheIconIsTransparent) {
  HICON icon = Load(16);
  ASSERT_NE(icon, nullptr);
  {
    Canvas canvas(24);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 2, 2, icon));
    // The square covers icon pixels 4 to 11, so canvas pixels 6 to 13.
    EXPECT_EQ(canvas.At(2, 2), kGround);
    EXPECT_EQ(canvas.At(5, 6), kGround);
    EXPECT_EQ(canvas.At(6, 6), kRed);
    EXPECT_EQ(canvas.At(13, 13), kRed);
    EXPECT_EQ(canvas.At(14, 13), kGround);
    EXPECT_EQ(canvas.At(17, 17), kGround);
  }
  {
    Canvas canvas(40);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 2, 2, icon, 32, 32, 0, nullptr, DI_NORMAL));
    // Doubled: the square covers 8 to 23 of the drawn 32, so canvas pixels 10 to 25.
    EXPECT_EQ(canvas.At(9, 9), kGround);
    EXPECT_EQ(canvas.At(10, 10), kRed);
    EXPECT_EQ(canvas.At(25, 25), kRed);
    EXPECT_EQ(canvas.At(26, 26), kGround);
  }
  {
    Canvas canvas(16);
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, brush, DI_NORMAL));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 200, 0));
    EXPECT_EQ(canvas.At(4, 4), kRed);
    DeleteObject(brush);
  }
  {
    Canvas canvas(16);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.At(4, 4), kBlack);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE));
    EXPECT_EQ(canvas.At(0, 0), kBlack);
    EXPECT_EQ(canvas.At(4, 4), kRed);
  }
  EXPECT_TRUE(DestroyIcon(icon));
}

TEST(ResourceIcons, StaleMissingAndDamagedIconsFail) {
  HICON icon = Load(16);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  Canvas canvas(16);
  EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, icon));
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(icon, &info));

  SetLastError(0);
  EXPECT_EQ(LoadImageW(Self(), MAKEINTRESOURCEW(999), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadImageW(Self(), MAKEINTRESOURCEW(201), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(LoadImageW(Self(), MAKEINTRESOURCEW(301), IMAGE_ICON, 16, 16, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageW(Self(), MAKEINTRESOURCEW(301), IMAGE_CURSOR, 16, 16, 0), nullptr);

  // Directories that are cut short or name a missing image.
  static const BYTE shortGroup[] = {0, 0, 1, 0, 1, 0, 16, 16};
  static const BYTE danglingGroup[] = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 0xFF, 0xFE};
  static const ce::ResourceEntry groups[] = {{14, 8001, shortGroup, sizeof shortGroup},
                                             {14, 8002, danglingGroup, sizeof danglingGroup}};
  ASSERT_TRUE(ce::RegisterResources(groups, 2));
  for (WORD id : {8001, 8002}) {
    SetLastError(0);
    EXPECT_EQ(LoadImageW(Self(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

}  // namespace

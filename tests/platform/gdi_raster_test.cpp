// Pixel drawing: raster operations against hand-computed pixels, clipping at the edges of
// both surfaces, overlapping copies, fills, pixels, handles and concurrent drawing.
#include <png.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ce/gdi.h"

namespace {

// A memory DC with its own bitmap, released at the end of the test.
struct Canvas {
  // The canvas owns dc and bitmap. previous is what the new DC held before the bitmap was
  // selected; the destructor restores it before deleting both.
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // A 1000 by 1000 rectangle is larger than every canvas here, so clipping makes it cover the
  // whole bitmap.
  void Fill(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, 1000, 1000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
};

// A colour that tells where a pixel came from.
COLORREF Mark(int x, int y) { return RGB(static_cast<BYTE>(10 + x), static_cast<BYTE>(100 + y), 7); }

// Paints each pixel its Mark colour, for example (2,3) gets RGB(12, 103, 7), so a wrong pixel
// shows where it came from.
void Mark(Canvas& canvas, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(canvas.dc, x, y, Mark(x, y));
}

// Applies op to red, green and blue separately, giving the expected pixel without using the
// drawing code under test.
COLORREF PerChannel(COLORREF p, COLORREF s, COLORREF d, BYTE (*op)(BYTE, BYTE, BYTE)) {
  return RGB(op(GetRValue(p), GetRValue(s), GetRValue(d)), op(GetGValue(p), GetGValue(s), GetGValue(d)),
             op(GetBValue(p), GetBValue(s), GetBValue(d)));
}

// For example, SRCAND in red is source 0x0F & dest 0x33 = 0x03, and MERGECOPY in red is pattern
// 0xA5 & source 0x0F = 0x05.
TEST(GdiRaster, EachRasterOperationCombinesPatternSourceAndDestination) {
  const COLORREF pattern = RGB(0xA5, 0x5A, 0x0F), source = RGB(0x0F, 0xF0, 0x55), dest = RGB(0x33, 0x66, 0xCC);
  struct Case {
    DWORD rop;
    BYTE (*op)(BYTE, BYTE, BYTE);
  } cases[] = {
      {SRCCOPY, [](BYTE, BYTE s, BYTE) -> BYTE { return s; }},
      {SRCAND, [](BYTE, BYTE s, BYTE d) -> BYTE { return s & d; }},
      {SRCPAINT, [](BYTE, BYTE s, BYTE d) -> BYTE { return s | d; }},
      {SRCINVERT, [](BYTE, BYTE s, BYTE d) -> BYTE { return s ^ d; }},
      {NOTSRCCOPY, [](BYTE, BYTE s, BYTE) -> BYTE { return static_cast<BYTE>(~s); }},
      {SRCERASE, [](BYTE, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(s & ~d); }},
      {MERGEPAINT, [](BYTE, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(~s | d); }},
      {MERGECOPY, [](BYTE p, BYTE s, BYTE) -> BYTE { return p & s; }},
      {BLACKNESS, [](BYTE, BYTE, BYTE) -> BYTE { return 0; }},
      {WHITENESS, [](BYTE, BYTE, BYTE) -> BYTE { return 0xFF; }},
      {PATCOPY, [](BYTE p, BYTE, BYTE) -> BYTE { return p; }},
      {PATINVERT, [](BYTE p, BYTE, BYTE d) -> BYTE { return p ^ d; }},
      {DSTINVERT, [](BYTE, BYTE, BYTE d) -> BYTE { return static_cast<BYTE>(~d); }},
  };
  // The source is filled once. Each case gets a fresh destination, so no case sees another's
  // result.
  Canvas src(4, 4);
  src.Fill(source);
  HBRUSH brush = CreateSolidBrush(pattern);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rop);
    Canvas dst(6, 6);
    dst.Fill(dest);
    // The brush is selected into the destination, which is where the pattern operations take it
    // from.
    SelectObject(dst.dc, brush);
    // A 3 by 2 copy at (1,1) covers x 1 to 3 and y 1 to 2; the two checked pixels are its opposite
    // corners.
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 3, 2, src.dc, 0, 0, c.rop));
    const COLORREF expected = PerChannel(pattern, source, dest, c.op);
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), expected);
    EXPECT_EQ(GetPixel(dst.dc, 3, 2), expected);
    // Right and bottom edges are exclusive; nothing around the area changes.
    for (POINT p : {POINT{0, 1}, POINT{4, 1}, POINT{1, 0}, POINT{1, 3}, POINT{3, 3}, POINT{4, 2}})
      EXPECT_EQ(GetPixel(dst.dc, p.x, p.y), dest) << p.x << "," << p.y;
  }
  DeleteObject(brush);
}

TEST(GdiRaster, BitBltClipsToDestinationAndSource) {
  Canvas src(4, 4);
  Mark(src, 4, 4);
  const COLORREF blank = RGB(1, 2, 3);
  struct Case {
    int x, y, sx, sy;
  } cases[] = {
      {-1, 6, 0, 0},  // hangs off the destination's left and bottom
      {0, 0, 2, -1},  // reads beyond the source's right and top: those pixels stay as they were
      {5, -2, -3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " from " << c.sx << "," << c.sy);
    Canvas dst(8, 8);
    dst.Fill(blank);
    ASSERT_TRUE(BitBlt(dst.dc, c.x, c.y, 4, 4, src.dc, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // fromX and fromY give the source pixel that lands on (x, y). A pixel changes only if it
        // lies inside both the 4 by 4 destination area and the source bitmap. In the third case, x
        // 5 to 7 maps to source columns -3 to -1, so nothing is copied at all.
        const int fromX = x - c.x + c.sx, fromY = y - c.y + c.sy;
        const bool copied = x >= c.x && x < c.x + 4 && y >= c.y && y < c.y + 4 && fromX >= 0 && fromX < 4 &&
                            fromY >= 0 && fromY < 4;
        ASSERT_EQ(GetPixel(dst.dc, x, y), copied ? Mark(fromX, fromY) : blank) << x << "," << y;
      }
    }
  }
}

// Source and destination overlap in each direction, and the result must match the pixels as they
// were before the call. For {2,0,0,0}, pixel (4,0) must get Mark(2,0) = RGB(12, 100, 7), not the
// Mark(0,0) already copied onto (2,0).
TEST(GdiRaster, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
  struct Case {
    int x, y, sx, sy;
  } cases[] = {{2, 0, 0, 0}, {0, 0, 2, 0}, {0, 2, 0, 0}, {0, 0, 0, 2}, {1, 1, 0, 0}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " to " << c.x << "," << c.y);
    // SRCINVERT also reads the destination, so its expected value XORs the original source and
    // destination marks.
    for (DWORD rop : {SRCCOPY, SRCINVERT}) {
      Canvas canvas(8, 8);
      Mark(canvas, 8, 8);
      ASSERT_TRUE(BitBlt(canvas.dc, c.x, c.y, 6, 6, canvas.dc, c.sx, c.sy, rop));
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
          const COLORREF s = Mark(c.sx + x, c.sy + y), d = Mark(c.x + x, c.y + y);
          ASSERT_EQ(GetPixel(canvas.dc, c.x + x, c.y + y), rop == SRCCOPY ? s : (s ^ d)) << x << "," << y;
        }
      }
    }
  }
}

// inside fills x 1 to 2 and y 1 to 3. over is clipped to row 4 alone. NULL_BRUSH succeeds but
// paints nothing.
TEST(GdiRaster, FillRectExcludesRightAndBottomAndClips) {
  Canvas canvas(5, 5);
  canvas.Fill(RGB(0, 0, 0));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT inside{1, 1, 3, 4};
  EXPECT_TRUE(FillRect(canvas.dc, &inside, red));
  const RECT over{-5, 4, 100, 100};
  EXPECT_TRUE(FillRect(canvas.dc, &over, red));
  const RECT hollow{0, 0, 5, 5};
  EXPECT_TRUE(FillRect(canvas.dc, &hollow, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool red_ = (x >= 1 && x < 3 && y >= 1 && y < 4) || y == 4;
      EXPECT_EQ(GetPixel(canvas.dc, x, y), red_ ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;
    }
  }
  DeleteObject(red);
}

TEST(GdiRaster, PixelsOutsideTheBitmapAreRefused) {
  // A 3 by 2 bitmap has valid x 0 to 2 and y 0 to 1; SetPixel answers with the colour it set.
  Canvas canvas(3, 2);
  EXPECT_EQ(SetPixel(canvas.dc, 2, 1, RGB(0, 255, 0)), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 0, 0));  // new bitmaps are black
  // Each point lies just outside or far outside the bitmap, and both setting and reading it are
  // refused.
  for (POINT p : {POINT{3, 0}, POINT{0, 2}, POINT{-1, 0}, POINT{0x7FFFFFFF, 0x7FFFFFFF}}) {
    EXPECT_EQ(SetPixel(canvas.dc, p.x, p.y, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc, p.x, p.y), CLR_INVALID);
  }
  // Far-out coordinates and sizes clip to nothing instead of overflowing.
  EXPECT_TRUE(BitBlt(canvas.dc, 0x7FFFFFF0, 0, 0x7FFFFFFF, 5, canvas.dc, -0x7FFFFFF0, 0, SRCCOPY));
  // Pixel (2,1) keeps its green, so the far-out copy touched nothing.
  EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(0, 255, 0));
}

TEST(GdiRaster, StaleAndForeignHandlesAreRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  const RECT r{0, 0, 2, 2};

  // The wrong kind of object is refused.
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(dc)), nullptr);
  EXPECT_FALSE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(bitmap)));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(bitmap)));

  // An object deleted while selected stays usable in its DC until replaced.
  HGDIOBJ original = SelectObject(dc, bitmap);
  ASSERT_NE(original, nullptr);
  // Deleting the selected bitmap succeeds, yet FillRect still draws into it and GetPixel reads the
  // colour back.
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(FillRect(dc, &r, brush));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 9, 9));
  // Once deleted, the handle cannot be selected again and GetObjectW reports 0, so the DC keeps
  // the deleted bitmap.
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), 0);

  EXPECT_TRUE(DeleteObject(brush));
  // A second delete of the brush fails, and the deleted brush no longer fills.
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_FALSE(FillRect(dc, &r, brush));
  EXPECT_TRUE(DeleteDC(dc));
  // After DeleteDC, dc is stale: a second delete, a blit, setting a colour and creating a DC from
  // it all fail.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
  EXPECT_EQ(CreateCompatibleDC(dc), nullptr);

  // Stock objects survive deletion.
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  // Deleting a stock object reports success, yet the object still answers GetObjectW with its
  // black colour.
  EXPECT_TRUE(DeleteObject(black));
  LOGBRUSH info{};
  EXPECT_EQ(GetObjectW(black, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.lbColor, RGB(0, 0, 0));
  // Index 99 is expected to yield no stock object.
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiRaster, GetObjectDescribesABitmap) {
  Canvas canvas(240, 262);
  BITMAP info{};
  // A 240 by 262 bitmap reports 24 bits per pixel; a buffer one byte short gets 0.
  ASSERT_EQ(GetObjectW(canvas.bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
  EXPECT_EQ(info.bmWidth, 240);
  EXPECT_EQ(info.bmHeight, 262);
  EXPECT_EQ(info.bmBitsPixel, 24);
  EXPECT_EQ(GetObjectW(canvas.bitmap, sizeof(info) - 1, &info), 0);
  // A negative width and a 100000 by 100000 size are both refused.
  EXPECT_EQ(CreateCompatibleBitmap(canvas.dc, -1, 5), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(canvas.dc, 100000, 100000), nullptr);
}

// Each call is whole: while threads fill the whole surface, copy within it and draw text
// on its left part, a reader's copy of the right part is always one fill's colour.
TEST(GdiRaster, ThreadsDrawOnOneDCAtOnce) {
  // Fills cover all 48 columns, while the copy (x 3 to 22) and the text (x 0 to 23) stay in the
  // left half. Columns 24 to 47 are therefore changed only by fills.
  Canvas shared(48, 16);
  std::atomic<bool> torn{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      // The brush colours, 40, 80 and 120 red, differ per thread, so a copy taken mid-fill would
      // show two of them.
      HBRUSH brush = CreateSolidBrush(RGB(static_cast<BYTE>(40 * (t + 1)), 0, 0));
      for (int i = 0; i < 400; ++i) {
        const RECT all{0, 0, 48, 16};
        FillRect(shared.dc, &all, brush);
        if (t == 1) BitBlt(shared.dc, 3, 2, 20, 10, shared.dc, 0, 0, SRCCOPY);
        if (t == 2) {
          RECT text{0, 0, 24, 16};
          // The background colour is set on the shared DC before each text; the text rectangle
          // stays within the left half.
          SetBkColor(shared.dc, RGB(0, 1, 103));
          DrawTextW(shared.dc, u"再生ABC", -1, &text, DT_SINGLELINE);
        }
      }
      DeleteObject(brush);
    });
  }
  // The reader copies the right half 400 times, and any copy with a pixel unlike its top-left
  // pixel sets torn.
  threads.emplace_back([&] {
    Canvas copy(24, 16);
    for (int i = 0; i < 400; ++i) {
      BitBlt(copy.dc, 0, 0, 24, 16, shared.dc, 24, 0, SRCCOPY);
      const COLORREF first = GetPixel(copy.dc, 0, 0);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
          if (GetPixel(copy.dc, x, y) != first) torn = true;
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(torn);
}

TEST(GdiRaster, SavesABitmapAsPng) {
  Canvas canvas(5, 3);
  Mark(canvas, 5, 3);
  char folder[] = "/tmp/gdi-png-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/shot.png";
  ASSERT_TRUE(ce::SaveBitmapPng(canvas.bitmap, path));
  // A folder that does not exist makes the save fail.
  EXPECT_FALSE(ce::SaveBitmapPng(canvas.bitmap, std::string(folder) + "/missing/shot.png"));

  png_image image;
  // libpng's simplified API needs the structure zeroed and its version set before begin_read.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The RGB format gives 3 bytes per pixel, so PNG_IMAGE_SIZE is 5 * 3 * 3 = 45 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<BYTE> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  ASSERT_EQ(image.width, 5u);
  ASSERT_EQ(image.height, 3u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Rows are 15 bytes, so pixel (1,2) starts at (2 * 5 + 1) * 3 = 33.
      const BYTE* p = &pixels[(y * 5 + x) * 3];
      EXPECT_EQ(RGB(p[0], p[1], p[2]), Mark(x, y));
    }
  std::remove(path.c_str());
  // The file is removed first, so the folder is empty when it is removed.
  std::remove(folder);
}

}  // namespace

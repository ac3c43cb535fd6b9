// Text: the face-name mapping to the Japanese gothic, measuring, and where DrawTextW puts
// its pixels for the alignments, clipping, ellipsis, word breaks and prefixes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ce/gdi.h"
#include "ce/text.h"

namespace {

// White background of every canvas; Touched counts any other colour as drawn.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
// The opaque background colour differs from both paper and ink, so a filled text cell is visible.
constexpr COLORREF kBack = RGB(0, 1, 103);

struct Canvas {
  // dc is declared before bitmap, so it already exists when the initializer list builds the bitmap
  // from it.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap;
  HGDIOBJ previous;
  int width, height;
  Canvas(int w, int h) : bitmap(CreateCompatibleBitmap(dc, w, h)), width(w), height(h) {
    previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, kInk);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The smallest rectangle holding every pixel that is not paper; empty when none.
  RECT Touched() const {
    // box starts inverted at {width, height, 0, 0}, so right stays 0 when nothing is drawn; a
    // single pixel at (3,5) gives {3, 5, 4, 6}.
    RECT box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (GetPixel(dc, x, y) != kPaper) box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                                 std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
    return box;
  }
  bool Has(COLORREF color) const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (GetPixel(dc, x, y) == color) return true;
    return false;
  }
};

// The LOGFONTW is zeroed, so the copied face needs no terminator of its own; every font made here
// requests SHIFTJIS_CHARSET.
HFONT MakeFont(const char16_t* face, LONG height = -12, LONG weight = FW_NORMAL) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = SHIFTJIS_CHARSET;
  std::u16string name(face);
  std::copy(name.begin(), name.end(), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

SIZE Extent(HDC dc, std::u16string_view text) {
  SIZE size{};
  // EXPECT rather than ASSERT, so the helper can still return a size.
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
  return size;
}

// Uses a's size; every caller passes canvases of the same size.
bool SamePixels(const Canvas& a, const Canvas& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (GetPixel(a.dc, x, y) != GetPixel(b.dc, x, y)) return false;
  return true;
}

// Draws the text in the named face and answers the picture.
void DrawIn(Canvas& canvas, const char16_t* face, std::u16string_view text) {
  HFONT font = MakeFont(face);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  RECT r{0, 0, canvas.width, canvas.height};
  // DT_NOPREFIX keeps any & in the sample as a character.
  DrawTextW(canvas.dc, text.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
  // The old font is restored before the new one is deleted.
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

TEST(GdiText, DeviceFontNamesDrawWithTheJapaneseGothic) {
  const std::u16string_view sample = u"ゴシック Aa 設定";
  Canvas gothic(120, 16), named(120, 16), empty(120, 16), latin(120, 16), stock(120, 16);
  // The gothic face name, its full-width name, an empty name and a new DC's own font must give
  // identical pixels. A Latin face must differ, yet still draw.
  DrawIn(gothic, u"IPAPGothic", sample);
  DrawIn(named, u"ＭＳ Ｐゴシック", sample);
  DrawIn(empty, u"", sample);
  DrawIn(latin, u"DejaVu Sans", sample);
  RECT r{0, 0, 120, 16};
  DrawTextW(stock.dc, sample.data(), static_cast<int>(sample.size()), &r, DT_SINGLELINE);

  EXPECT_TRUE(gothic.Has(kInk));
  EXPECT_TRUE(SamePixels(named, gothic));
  EXPECT_TRUE(SamePixels(empty, gothic));
  EXPECT_TRUE(SamePixels(stock, gothic));  // a new DC's font is the same gothic at 12 pixels
  // A Latin face draws its own Latin letters, and its Japanese from the gothic.
  EXPECT_FALSE(SamePixels(latin, gothic));
  EXPECT_TRUE(latin.Has(kInk));
}

TEST(GdiText, MeasuresLatinAndJapaneseConsistently) {
  Canvas canvas(200, 40);
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
  // The default font's line height is expected to be 12 to 16 pixels and to equal ascent plus
  // descent.
  EXPECT_GE(metrics.tmHeight, 12);
  EXPECT_LE(metrics.tmHeight, 16);
  EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);

  const SIZE latin = Extent(canvas.dc, u"Melodeck");
  EXPECT_EQ(latin.cy, metrics.tmHeight);
  // Eight Latin letters take 4 to 10 pixels each and two kanji take 10 to 13 each; an empty string
  // measures 0.
  EXPECT_GE(latin.cx, 8 * 4);
  EXPECT_LE(latin.cx, 8 * 10);
  const SIZE kanji = Extent(canvas.dc, u"設定");
  EXPECT_GE(kanji.cx, 2 * 10);
  EXPECT_LE(kanji.cx, 2 * 13);
  EXPECT_EQ(Extent(canvas.dc, u"").cx, 0);

  // Partial extents add up to the whole, and the fit count follows the maximum.
  const std::u16string text = u"再生 Play";
  std::vector<int> dx(text.size());
  SIZE whole{};
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text.data(), static_cast<int>(text.size()), 0, nullptr, dx.data(),
                                    &whole));
  int fit = -1;
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, text.data(), static_cast<int>(text.size()), dx[3], &fit, nullptr,
                                    nullptr));
  EXPECT_EQ(dx.back(), whole.cx);
  EXPECT_TRUE(std::is_sorted(dx.begin(), dx.end()));
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(whole.cx, Extent(canvas.dc, text).cx);
  // A count of -1 is refused.
  EXPECT_FALSE(GetTextExtentExPointW(canvas.dc, text.data(), -1, 0, nullptr, nullptr, &whole));

  // DT_CALCRECT measures the same line.
  RECT calc{5, 7, 6, 8};
  EXPECT_EQ(DrawTextW(canvas.dc, text.data(), -1, &calc, DT_SINGLELINE | DT_CALCRECT), whole.cy);
  EXPECT_EQ(calc.right - calc.left, whole.cx);
  EXPECT_EQ(calc.bottom - calc.top, whole.cy);
  EXPECT_FALSE(canvas.Touched().right > 0);  // measuring draws nothing
}

TEST(GdiText, HeightAndWeightFollowTheFont) {
  Canvas canvas(10, 10);
  const SIZE normal = Extent(canvas.dc, u"Melodeck設定");
  struct Case {
    LONG height, weight;
    int minHeight, maxHeight;
  } cases[] = {{-16, FW_NORMAL, 16, 19}, {16, FW_NORMAL, 15, 17}, {13, FW_BOLD, 12, 14}, {-24, FW_BOLD, 24, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.weight);
    HFONT font = MakeFont(u"", c.height, c.weight);
    HGDIOBJ old = SelectObject(canvas.dc, font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
    EXPECT_GE(metrics.tmHeight, c.minHeight);
    EXPECT_LE(metrics.tmHeight, c.maxHeight);
    EXPECT_EQ(metrics.tmWeight, c.weight);
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof(back), &back), static_cast<int>(sizeof(back)));
    EXPECT_EQ(back.lfHeight, c.height);
    SelectObject(canvas.dc, old);
    DeleteObject(font);
  }
  HFONT bold = MakeFont(u"", -12, FW_BOLD);
  HGDIOBJ old = SelectObject(canvas.dc, bold);
  // Bold text at the same height is wider.
  EXPECT_GT(Extent(canvas.dc, u"Melodeck設定").cx, normal.cx);
  SelectObject(canvas.dc, old);
  DeleteObject(bold);
  // The deleted font can no longer be selected.
  EXPECT_EQ(SelectObject(canvas.dc, bold), nullptr);
}

// Opaque mode fills exactly the text's cell, so the touched box shows where the line went.
TEST(GdiText, DrawTextPlacesTheLineByItsFormat) {
  const std::u16string text = u"曲名 Title";
  Canvas probe(10, 10);
  const SIZE size = Extent(probe.dc, text);
  // rect is 100 wide and 30 high at (10,4); with DT_CENTER, a 60-pixel line would start at 10 +
  // (100 - 60) / 2 = 30.
  const RECT rect{10, 4, 110, 34};
  struct Case {
    UINT format;
    LONG left, top;
  } cases[] = {
      {DT_SINGLELINE | DT_LEFT, 10, 4},
      {DT_SINGLELINE | DT_CENTER, 10 + (100 - size.cx) / 2, 4},
      {DT_SINGLELINE | DT_RIGHT, 110 - size.cx, 4},
      {DT_SINGLELINE | DT_VCENTER, 10, 4 + (30 - size.cy) / 2},
      {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 110 - size.cx, 34 - size.cy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format);
    Canvas canvas(130, 40);
    // With kBack as the background, opaque drawing fills the whole cell, so Touched is exactly the
    // cell.
    SetBkColor(canvas.dc, kBack);
    RECT r = rect;
    DrawTextW(canvas.dc, text.c_str(), -1, &r, c.format);
    const RECT box = canvas.Touched();
    EXPECT_EQ(box.left, c.left);
    EXPECT_EQ(box.top, c.top);
    EXPECT_EQ(box.right - box.left, size.cx);
    EXPECT_EQ(box.bottom - box.top, size.cy);
    EXPECT_TRUE(canvas.Has(kBack));
  }
}

TEST(GdiText, TransparentTextStaysInsideItsMeasuredBox) {
  const std::u16string text = u"Melodeck ver.2.00 再生中";
  Canvas canvas(200, 30);
  SetBkMode(canvas.dc, TRANSPARENT);
  SetTextColor(canvas.dc, RGB(0x37, 0xCB, 0xFF));
  const SIZE size = Extent(canvas.dc, text);
  // Transparent mode paints no background, so only ink counts, and it must stay inside the
  // measured box starting at (6,5).
  RECT r{6, 5, 200, 30};
  DrawTextW(canvas.dc, text.c_str(), -1, &r, DT_SINGLELINE);
  const RECT box = canvas.Touched();
  EXPECT_TRUE(canvas.Has(RGB(0x37, 0xCB, 0xFF)));
  EXPECT_GE(box.left, 6);
  EXPECT_GE(box.top, 5);
  EXPECT_LE(box.right, 6 + size.cx);
  EXPECT_LE(box.bottom, 5 + size.cy);
  EXPECT_GT(box.right, 6 + size.cx - 8);  // the last character is drawn
}

TEST(GdiText, ClipsToTheRectangleUnlessToldNot) {
  const std::u16string text = u"ABCDEFGHIJ";
  // Ten letters are wider than 20 pixels; only with DT_NOCLIP does ink pass x = 30.
  for (UINT extra : {0u, DT_NOCLIP}) {
    Canvas canvas(100, 20);
    RECT r{0, 0, 20, 20};
    DrawTextW(canvas.dc, text.c_str(), -1, &r, DT_SINGLELINE | extra);
    if (extra)
      EXPECT_GT(canvas.Touched().right, 30);
    else
      EXPECT_LE(canvas.Touched().right, 20);
  }
}

TEST(GdiText, EndEllipsisShortensAWideLine) {
  const std::u16string text = u"とても長い曲のタイトルです";
  Canvas canvas(200, 20);
  SetBkColor(canvas.dc, kBack);
  RECT r{0, 0, 70, 20};
  // DT_NOCLIP is set, so only the ellipsis keeps the line within 70 pixels; a right edge above 57
  // shows that the shortened line fills most of the width.
  DrawTextW(canvas.dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  const RECT box = canvas.Touched();
  EXPECT_LE(box.right, 70);
  EXPECT_GT(box.right, 70 - 13);
  // The dots are drawn after the kept characters.
  Canvas dots(200, 20);
  // The same line is drawn again, clipped and transparent, and the three.cx columns before the
  // first drawing's right edge must hold ink, which is where the dots go.
  SetBkMode(dots.dc, TRANSPARENT);
  RECT d{0, 0, 70, 20};
  DrawTextW(dots.dc, text.c_str(), -1, &d, DT_SINGLELINE | DT_END_ELLIPSIS);
  const SIZE three = Extent(dots.dc, u"...");
  bool inkInDots = false;
  for (int x = box.right - three.cx; x < box.right; ++x)
    for (int y = 0; y < 20; ++y) inkInDots |= GetPixel(dots.dc, x, y) != kPaper;
  EXPECT_TRUE(inkInDots);
}

TEST(GdiText, WordBreakWrapsLatinAtSpacesAndJapaneseAnywhere) {
  Canvas canvas(200, 100);
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.dc, &metrics);
  const LONG line = metrics.tmHeight;
  // This width holds exactly "alpha beta", so "alpha beta gamma" must break into two lines.
  const int wordWidth = Extent(canvas.dc, u"alpha beta").cx;
  struct Case {
    std::u16string text;
    LONG width;
    int lines;
  } cases[] = {
      {u"alpha beta gamma", wordWidth, 2},
      {u"alpha beta gamma", 1000, 1},
      {u"one\r\ntwo\nthree", 1000, 3},
      {u"ファイルを開くことができませんでした。", 60, 0},  // 0: more than one, each fitting
  };
  // CRLF and a bare LF each end a line, and the Japanese sentence, which has no spaces, still
  // wraps at 60 pixels.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width);
    RECT r{0, 0, c.width, 0};
    const int height = DrawTextW(canvas.dc, c.text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT);
    // The height must be a whole number of lines, and the measured width must never exceed the
    // given width.
    EXPECT_EQ(height, r.bottom);
    EXPECT_EQ(height % line, 0);
    if (c.lines) EXPECT_EQ(height / line, c.lines);
    else EXPECT_GT(height / line, 1);
    EXPECT_LE(r.right, c.width);
  }
  // Drawn, the wrapped Japanese stays inside its width.
  RECT r{0, 0, 60, 100};
  // Drawn 60 wide, the ink stays inside that width and reaches below the first line.
  DrawTextW(canvas.dc, cases[3].text.c_str(), -1, &r, DT_WORDBREAK);
  EXPECT_LE(canvas.Touched().right, 60);
  EXPECT_GT(canvas.Touched().bottom, line);
}

// Wrapped lines follow Japanese typesetting: closing punctuation stays with the character
// before it and an opening bracket with the one after; Latin text breaks at spaces.
TEST(GdiText, WrappingKeepsPunctuationWithItsCharacter) {
  Canvas canvas(200, 100);
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.dc, &metrics);
  // In the first case the width holds "保存しますか", but "？" may not start a line, so "か" moves down
  // with it, giving "保存します" and "か？". In the third, the width holds "あい「", but "「" may not end a
  // line, so it moves down into "「う」".
  struct Case {
    std::u16string text;
    std::u16string fits;  // the width given: this much of the text
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"保存しますか？", u"保存しますか", {u"保存します", u"か？"}},
      {u"完了しました。」", u"完了しました。", {u"完了しまし", u"た。」"}},
      {u"あい「う」え", u"あい「", {u"あい", u"「う」", u"え"}},
      {u"play list.dkq", u"play list.d", {u"play", u"list.dkq"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ce::Utf8FromUtf16(c.text));
    // The wrapped text draws as the expected lines drawn one under the other.
    Canvas wrapped(200, 100), expected(200, 100);
    RECT r{0, 0, Extent(wrapped.dc, c.fits).cx, 100};
    DrawTextW(wrapped.dc, c.text.c_str(), -1, &r, DT_WORDBREAK);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The expected lines are stacked tmHeight apart from the top.
      RECT line{0, static_cast<LONG>(i) * metrics.tmHeight, 200, 100};
      DrawTextW(expected.dc, c.lines[i].c_str(), -1, &line, DT_SINGLELINE);
    }
    // Every differing pixel counts, so both the line breaks and the line spacing must match
    // exactly.
    int differing = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) differing += GetPixel(wrapped.dc, x, y) != GetPixel(expected.dc, x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST(GdiText, PrefixesUnderlineUnlessTurnedOff) {
  Canvas canvas(100, 20);
  const SIZE hello = Extent(canvas.dc, u"Hello");
  const SIZE raw = Extent(canvas.dc, u"&Hello");
  // A single & is dropped from the measured width, DT_NOPREFIX keeps it, and && measures as one &.
  RECT calc{0, 0, 0, 0};
  DrawTextW(canvas.dc, u"&Hello", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc.right, hello.cx);
  calc = {0, 0, 0, 0};
  DrawTextW(canvas.dc, u"&Hello", -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(calc.right, raw.cx);
  calc = {0, 0, 0, 0};
  DrawTextW(canvas.dc, u"A&&B", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(calc.right, Extent(canvas.dc, u"A&B").cx);

  // The underline sits under the first letter only, one row below the baseline.
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.dc, &metrics);
  // Transparent mode keeps the background from covering the underline row.
  SetBkMode(canvas.dc, TRANSPARENT);
  RECT r{0, 0, 100, 20};
  DrawTextW(canvas.dc, u"&Hello", -1, &r, DT_SINGLELINE);
  const SIZE h = Extent(canvas.dc, u"H");
  // Row tmAscent + 1 must be ink under "H" and paper under "ello".
  for (int x = 0; x < h.cx; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, metrics.tmAscent + 1), kInk) << x;
  for (int x = h.cx; x < hello.cx; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, metrics.tmAscent + 1), kPaper) << x;
}

TEST(GdiText, ExtTextOutFillsItsRectangleAndDrawsAtThePoint) {
  Canvas canvas(100, 30);
  SetBkColor(canvas.dc, kBack);
  const RECT r{2, 2, 60, 25};
  // ETO_OPAQUE fills r with kBack and ETO_CLIPPED keeps the ink inside it, so the touched box is
  // exactly {2, 2, 60, 25}; the count of 3 draws all three characters.
  ASSERT_TRUE(ExtTextOutW(canvas.dc, 5, 6, ETO_OPAQUE | ETO_CLIPPED, &r, u"Ab設", 3, nullptr));
  const RECT box = canvas.Touched();
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 60);
  EXPECT_EQ(box.bottom, 25);
  EXPECT_TRUE(canvas.Has(kInk));
  // A null DC is refused, while TextOutW succeeds at a plain point.
  EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, u"A", 1, nullptr));
  EXPECT_TRUE(TextOutW(canvas.dc, 70, 0, u"x", 1));
}

}  // namespace

// Text through a DC: fonts, measuring, DrawTextW's line layout, and glyph drawing that
// blends FreeType's anti-aliased coverage onto the surface in the DC's text colour.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/objects.h"

namespace ce::gdi {
namespace {

// One line of text; `underline` marks the character after a '&' prefix, or -1.
struct Line {
  std::u16string text;
  int underline = -1;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePointAt(std::u16string_view text, size_t i) {
  if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
    return 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  return text[i];
}

// The advance of each UTF-16 unit; a surrogate pair's advance goes to its first unit.
std::vector<int> Advances(FontFace& face, std::u16string_view text) {
  // The second unit of a pair keeps 0, so summing the vector counts the pair once.
  std::vector<int> advances(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1])) continue;
    advances[i] = face.GlyphFor(CodePointAt(text, i)).advance;
  }
  return advances;
}

int Width(FontFace& face, std::u16string_view text) {
  const auto advances = Advances(face, text);
  int width = 0;
  for (int a : advances) width += a;
  return width;
}

// Draws one line with its top-left at (x, y) in surface pixels. `advances`, when given,
// replaces the font's advance of each unit.
void DrawLine(DeviceContext& dc, FontFace& face, int x, int y, const Line& line, const RECT& clip,
              const int* advances) {
  const std::u16string_view text = line.text;
  // Glyph tops are measured up from the baseline, so each bitmap lands at baseline minus
  // glyph.top.
  const int baseline = y + face.Metrics().ascent;
  // The pen is long long so that many advances, or large caller advances, cannot overflow; each
  // glyph position is clamped through Coordinate.
  long long pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1])) {
      // Caller advances have one entry per unit, so the second unit of a pair still moves the pen.
      if (advances) pen += advances[i];
      continue;
    }
    const Glyph& glyph = face.GlyphFor(CodePointAt(text, i));
    const int at = Coordinate(pen);
    BlendCoverage(*dc.surface, at + glyph.left, baseline - glyph.top, glyph.coverage.data(), glyph.width,
                  glyph.rows, glyph.width, dc.textColor, clip);
    const int advance = advances ? advances[i] : glyph.advance;
    // The underline is one pixel high, one pixel below the baseline and as wide as the character's
    // advance.
    if (static_cast<int>(i) == line.underline)
      Fill(*dc.surface, Intersect(Span(at, baseline + 1, advance, 1), clip), dc.textColor);
    pen += advance;
  }
}

void FillBackground(DeviceContext& dc, const RECT& cell, const RECT& clip) {
  // In TRANSPARENT mode no background is painted.
  if (dc.bkMode == OPAQUE) Fill(*dc.surface, Intersect(cell, clip), dc.bkColor);
}

// Removes '&' prefixes: "&&" stands for '&', "&x" underlines x.
Line WithoutPrefixes(std::u16string_view text) {
  Line line;
  for (size_t i = 0; i < text.size(); ++i) {
    // A trailing lone '&' is kept as text. Only the first prefix underlines: "&a&b" gives "ab"
    // with a underlined; "&&" gives '&' and no underline.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && line.underline < 0) line.underline = static_cast<int>(line.text.size());
    }
    line.text.push_back(text[i]);
  }
  return line;
}

Line Part(const Line& whole, size_t start, size_t end) {
  // The underline index is moved to the part's own start, or dropped when it falls outside.
  Line part{whole.text.substr(start, end - start), -1};
  if (whole.underline >= static_cast<int>(start) && whole.underline < static_cast<int>(end))
    part.underline = whole.underline - static_cast<int>(start);
  return part;
}

// Japanese text breaks between any two characters, Latin text after spaces; as Japanese
// typesetting has it, no line starts with closing punctuation, a small kana or the long
// vowel mark, and none ends with an opening bracket.
bool IsWide(char16_t c) { return c >= 0x2E80 && !IsLowSurrogate(c); }
bool StartsNoLine(char16_t c) {
  constexpr std::u16string_view kClosing =
      u"、。，．・：；？！ー」』）］｝〕〉》】〙〗’”ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
      u"｡｣､･ｰｧｨｩｪｫｯｬｭｮ),.:;?!]}";
  // A plain membership test in a fixed list of characters.
  return kClosing.find(c) != std::u16string_view::npos;
}
bool EndsNoLine(char16_t c) {
  constexpr std::u16string_view kOpening = u"「『（［｛〔〈《【〘〖‘“｢([{";
  return kOpening.find(c) != std::u16string_view::npos;
}
bool CanBreakBefore(std::u16string_view text, size_t i) {
  // Needs i > 0. Never splits a surrogate pair.
  if (IsLowSurrogate(text[i]) || StartsNoLine(text[i]) || EndsNoLine(text[i - 1])) return false;
  return text[i - 1] == u' ' || IsWide(text[i]) || IsWide(text[i - 1]);
}

// Splits one paragraph into lines no wider than `maxWidth`, breaking inside a word only
// when the word alone is too wide.
void Wrap(FontFace& face, const Line& paragraph, int maxWidth, std::vector<Line>& out) {
  const std::u16string_view text = paragraph.text;
  const auto advances = Advances(face, text);
  size_t start = 0;
  do {
    // lastBreak equal to start means no break point has been found yet.
    size_t i = start, lastBreak = start;
    long long width = 0;
    for (; i < text.size(); ++i) {
      if (i > start && CanBreakBefore(text, i)) lastBreak = i;
      // Spaces may hang past the edge; the line then ends before them.
      if (i > start && text[i] != u' ' && width + advances[i] > maxWidth) break;
      width += advances[i];
    }
    // Example with advances of 10 and maxWidth 30: "ab cd" stops at 'c' (30 + 10 > 30), backs up
    // to the break before it, and shows "ab" with the space trimmed. Without a break point the
    // word is cut where it stopped.
    size_t end = (i < text.size() && lastBreak > start) ? lastBreak : i;
    // A pair split at the edge stays whole on this line.
    if (end < text.size() && IsLowSurrogate(text[end])) ++end;
    size_t shown = end;
    while (shown > start && text[shown - 1] == u' ') --shown;
    out.push_back(Part(paragraph, start, shown));
    start = end;
    while (start < text.size() && text[start] == u' ') ++start;
  } while (start < text.size());
}

// Shortens a line that is wider than `maxWidth` and ends it with "...".
void EndWithEllipsis(FontFace& face, Line& line, int maxWidth) {
  if (Width(face, line.text) <= maxWidth) return;
  const std::u16string dots = u"...";
  const auto advances = Advances(face, line.text);
  long long width = Width(face, dots);
  size_t keep = 0;
  while (keep < line.text.size() && width + advances[keep] <= maxWidth) width += advances[keep++];
  // Avoids keeping the first half of a pair without its second.
  if (keep > 0 && IsHighSurrogate(line.text[keep - 1])) --keep;
  line.text = line.text.substr(0, keep) + dots;
  // The underline is dropped if its character was cut off.
  if (line.underline >= static_cast<int>(keep)) line.underline = -1;
}

std::vector<Line> LayOut(FontFace& face, std::u16string_view text, UINT format, int maxWidth) {
  const Line all = (format & DT_NOPREFIX) ? Line{std::u16string(text), -1} : WithoutPrefixes(text);
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(all);
  } else {
    size_t start = 0;
    while (true) {
      // npos becomes the text's size through std::min. A trailing line break yields a final empty
      // line, and "\r\n" counts as one break.
      const size_t end = std::min(all.text.find_first_of(u"\r\n", start), all.text.size());
      const Line paragraph = Part(all, start, end);
      if (format & DT_WORDBREAK)
        Wrap(face, paragraph, maxWidth, lines);
      else
        lines.push_back(paragraph);
      if (end == all.text.size()) break;
      start = end + ((all.text[end] == u'\r' && end + 1 < all.text.size() && all.text[end + 1] == u'\n') ? 2 : 1);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& line : lines) EndWithEllipsis(face, line, maxWidth);
  return lines;
}

struct Text {
  std::shared_ptr<DeviceContext> dc;
  std::u16string_view text;
};

bool Measurable(HDC dc, LPCWSTR text, int count, Text& out) {
  out.dc = Find<DeviceContext>(dc);
  if (!out.dc || count < 0 || (count > 0 && !text)) return false;
  // A count of zero with null text is allowed and gives an empty view.
  out.text = std::u16string_view(text ? text : u"", static_cast<size_t>(count));
  return true;
}

}  // namespace
}  // namespace ce::gdi

using namespace ce::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  return reinterpret_cast<HFONT>(ce::kernel::Insert(std::make_shared<Font>(*font)));
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto context = Find<DeviceContext>(dc);
  if (!context || !text || !rect || count < -1) return 0;
  // A count of -1 means the text ends at its first null.
  const size_t length = count == -1 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(count);
  std::lock_guard guard(DrawingLock());
  FontFace* face = context->font->Face();
  if (!face) return 0;
  // A negative width is treated as zero.
  const int rectWidth = std::max(0, static_cast<int>(Coordinate(0LL + rect->right - rect->left)));
  const auto lines = LayOut(*face, std::u16string_view(text, length), format, rectWidth);
  const int lineHeight = face->Metrics().ascent + face->Metrics().descent;
  const int height = static_cast<int>(lines.size()) * lineHeight;
  std::vector<int> widths;
  int widest = 0;
  // Widths are kept per line for alignment below.
  for (const Line& line : lines) widest = std::max(widest, widths.emplace_back(Width(*face, line.text)));

  if (format & DT_CALCRECT) {
    // Under DT_CALCRECT nothing is drawn: the right edge moves to the widest line unless several
    // wrapped lines all fit, where the given width stays.
    if (!(format & DT_WORDBREAK) || lines.size() == 1 || widest > rectWidth)
      rect->right = Coordinate(0LL + rect->left + widest);
    rect->bottom = Coordinate(0LL + rect->top + height);
    return height;
  }

  const RECT area = context->ToSurface(*rect);
  long long top = area.top;
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
    top += (static_cast<long long>(area.bottom) - area.top - lineHeight) / 2;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
    top = static_cast<long long>(area.bottom) - lineHeight;
  // DT_NOCLIP drops the rectangle but still keeps the DC's clip.
  const RECT clip = (format & DT_NOCLIP) ? context->clip : Intersect(area, context->clip);
  context->Drew(clip);
  for (size_t i = 0; i < lines.size(); ++i) {
    long long x = area.left;
    if (format & DT_CENTER)
      x += (static_cast<long long>(area.right) - area.left - widths[i]) / 2;
    else if (format & DT_RIGHT)
      x = static_cast<long long>(area.right) - widths[i];
    const long long y = top + static_cast<long long>(i) * lineHeight;
    // The opaque background is only as wide as each line's text.
    FillBackground(*context, Span(x, y, widths[i], lineHeight), clip);
    DrawLine(*context, *face, Coordinate(x), Coordinate(y), lines[i], clip, nullptr);
  }
  // The answer includes the vertical offset: with the centring example above it is 12 + 16 = 28.
  return static_cast<int>(top - area.top) + height;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  Text input;
  // Counts above INT_MAX are rejected before narrowing to int.
  if (count > 0x7FFFFFFF || !Measurable(dc, text, static_cast<int>(count), input)) return FALSE;
  DeviceContext& context = *input.dc;
  std::lock_guard guard(DrawingLock());
  FontFace* face = context.font->Face();
  if (!face) return FALSE;
  RECT clip = context.clip;
  if (rect && (options & ETO_CLIPPED)) clip = Intersect(clip, context.ToSurface(*rect));
  // The opaque fill covers the whole rectangle within the DC clip, whatever ETO_CLIPPED says.
  if (rect && (options & ETO_OPAQUE)) Fill(*context.surface, Intersect(context.ToSurface(*rect), context.clip), context.bkColor);
  context.Drew(clip);
  const POINT at = context.ToSurface(x, y);
  long long width = 0;
  if (dx) {
    // With caller advances, the width is their sum, one per unit, so dx must have an entry per
    // unit.
    for (size_t i = 0; i < input.text.size(); ++i) width += dx[i];
  } else {
    width = Width(*face, input.text);
  }
  // When the rectangle was already painted opaque, the text's own background is skipped.
  if (!(rect && (options & ETO_OPAQUE)))
    FillBackground(context, Span(at.x, at.y, width, face->Metrics().ascent + face->Metrics().descent), clip);
  DrawLine(context, *face, at.x, at.y, Line{std::u16string(input.text), -1}, clip, dx);
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // A negative count fails here instead of becoming a huge unsigned count.
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  Text input;
  if (!Measurable(dc, text, count, input)) return FALSE;
  std::lock_guard guard(DrawingLock());
  FontFace* face = input.dc->font->Face();
  if (!face) return FALSE;
  const auto advances = Advances(*face, input.text);
  long long extent = 0;
  int fitting = 0;
  for (size_t i = 0; i < advances.size(); ++i) {
    extent += advances[i];
    // fitting counts only an unbroken run from the start: advances 10, 10, 10 with maxExtent 25
    // give 2.
    if (extent <= maxExtent && fitting == static_cast<int>(i)) ++fitting;
    // Each entry gets the running extent through that unit.
    if (dx) dx[i] = Coordinate(extent);
  }
  if (fit) *fit = fitting;
  if (size) *size = SIZE{Coordinate(extent), face->Metrics().ascent + face->Metrics().descent};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  // maxExtent does not matter here, as no fit count is asked for.
  return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
  auto context = Find<DeviceContext>(dc);
  if (!context || !metrics) return FALSE;
  std::lock_guard guard(DrawingLock());
  FontFace* face = context->font->Face();
  if (!face) return FALSE;
  const FontMetrics& m = face->Metrics();
  const LOGFONTW& font = context->font->logFont;
  *metrics = TEXTMETRICW{};
  metrics->tmHeight = m.ascent + m.descent;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  // Height beyond the em size, never negative.
  metrics->tmInternalLeading = std::max(0, metrics->tmHeight - m.emPixels);
  metrics->tmAveCharWidth = m.aveCharWidth;
  metrics->tmMaxCharWidth = m.maxCharWidth;
  // Only two weights are reported: from FW_SEMIBOLD up, bold; below it, normal.
  metrics->tmWeight = font.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFFFC;
  metrics->tmDefaultChar = u'?';
  metrics->tmBreakChar = u' ';
  metrics->tmItalic = font.lfItalic ? 1 : 0;
  metrics->tmPitchAndFamily = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH ? 0 : 1;  // bit 0 set: variable pitch
  metrics->tmCharSet = font.lfCharSet;
  return TRUE;
}

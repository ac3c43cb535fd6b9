// Fonts: a LOGFONTW resolved to a font file through fontconfig and opened with FreeType at
// a pixel size, with its rendered glyphs kept for reuse. Callers hold the drawing lock.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ce/gdi.h"

using FT_Face = struct FT_FaceRec_*;

namespace ce::gdi {

struct Glyph {
  int left = 0;     // ink columns right of the pen position
  int top = 0;      // ink rows above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;  // whole pixels, so measuring and drawing agree exactly
  std::vector<uint8_t> coverage;  // width × rows, 0 = no ink
};

struct FontMetrics {
  int ascent = 0;
  int descent = 0;
  int emPixels = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
};

class FontFace {
 public:
  FontFace(FT_Face face, int emPixels, bool bold, bool italic, std::shared_ptr<FontFace> fallback);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Characters the font lacks come from the fallback (the Japanese gothic) when there is one.
  const Glyph& GlyphFor(char32_t c);
  const FontMetrics& Metrics() const { return metrics_; }

 private:
  Glyph Render(unsigned index);
  FT_Face face_;
  bool bold_;
  bool italic_;
  std::shared_ptr<FontFace> fallback_;
  FontMetrics metrics_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// The face for a LOGFONTW. A family the host has is used as it is; an empty face name and
// every other name (the device's own Japanese fonts) give a Japanese gothic, fixed-pitch
// when the font asks for it. Null only when no usable font is installed.
std::shared_ptr<FontFace> OpenFont(const LOGFONTW& font);

}  // namespace ce::gdi

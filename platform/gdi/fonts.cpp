/*
 * Turns a LOGFONTW into a FreeType face. Resolve picks a font file through fontconfig, first the
 * exact family and else a Japanese sans-serif gothic, and caches the choice per name and pitch.
 * OpenFace loads that file at a pixel size derived from lfHeight and caches the face by file,
 * height, style and fallback. OpenFont gives each face the gothic as fallback when the two differ.
 * FontFace renders glyphs on demand into 8-bit coverage, borrowing from the fallback for
 * characters its own font lacks.
 */
#include "gdi/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "ce/text.h"

namespace ce::gdi {
namespace {

constexpr int kDefaultEmPixels = 12;
constexpr int kMaxEmPixels = 256;

// One face in a font file; index picks it within a collection. The defaulted ordering lets it key
// the caches and be compared in OpenFont.
struct FontFile {
  std::string path;
  int index = 0;
  auto operator<=>(const FontFile&) const = default;
};

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

const FcChar8* Fc(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

std::optional<FontFile> FileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return FontFile{reinterpret_cast<const char*>(file), index};
}

FcPattern* Pattern(const char* family, const char* lang) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, Fc(family));
  if (lang) FcPatternAddString(pattern, FC_LANG, Fc(lang));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The host font of exactly this family, if the host has one.
std::optional<FontFile> NamedFont(const std::string& family) {
  FcPattern* pattern = Pattern(family.c_str(), nullptr);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<FontFile> found;
  if (match) {
    FcChar8* name = nullptr;
    // FcFontMatch always answers its closest font, so the match counts only when one of its family
    // names equals the request, ignoring case.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (FcStrCmpIgnoreCase(name, Fc(family.c_str())) == 0) {
        found = FileOf(match);
        break;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

bool IsFixedPitch(FcPattern* font) {
  int spacing = FC_PROPORTIONAL;
  return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

bool CoversJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, Fc("ja")) == FcLangEqual;
}

// Asked for a Japanese font by name, fontconfig readily answers a Latin one, so the
// gothic is picked here: the best sans-serif font covering Japanese with the wanted pitch.
std::optional<FontFile> JapaneseGothic(bool fixedPitch) {
  FcPattern* pattern = Pattern("sans-serif", "ja");
  FcResult result;
  // All fonts, closest first. The loop stops at the first Japanese font of the wanted pitch;
  // failing that, the first Japanese font of any pitch is used, then the very first font.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  std::optional<FontFile> best, anyJapanese, anyFont;
  for (int i = 0; fonts && i < fonts->nfont && !best; ++i) {
    FcPattern* font = fonts->fonts[i];
    if (!anyFont) anyFont = FileOf(font);
    if (!CoversJapanese(font)) continue;
    if (!anyJapanese) anyJapanese = FileOf(font);
    if (IsFixedPitch(font) == fixedPitch) best = FileOf(font);
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
  return best ? best : anyJapanese ? anyJapanese : anyFont;
}

std::optional<FontFile> Resolve(std::u16string_view faceName, bool fixedPitch) {
  // The caches outlive every thread that may still draw while the process exits.
  static auto& known = *new std::map<std::pair<std::u16string, bool>, std::optional<FontFile>>;
  // Keyed by pitch too, since an unknown name falls to the gothic of that pitch. Misses are stored
  // as well; a fontconfig that failed to start returns null before anything is stored.
  const auto key = std::make_pair(std::u16string(faceName), fixedPitch);
  if (auto it = known.find(key); it != known.end()) return it->second;
  static const bool fontconfigReady = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });  // fontconfig keeps its configuration until told to let go
    return true;
  }();
  if (!fontconfigReady) return std::nullopt;
  std::optional<FontFile> file;
  if (!faceName.empty()) file = NamedFont(Utf8FromUtf16(faceName));
  if (!file) file = JapaneseGothic(fixedPitch);
  known.emplace(key, file);
  return file;
}

// A negative height is the em size: -16 gives 16 and -300 gives 256. A positive one is scaled by
// units_per_EM over the cell, rounded: height 20 with ascender 1900, descender -500 and 2048 units
// gives (20·2048 + 1200) / 2400 = 17.
int EmPixelsFor(FT_Face face, LONG height) {
  int em = kDefaultEmPixels;
  if (height < 0) {
    em = height < -kMaxEmPixels ? kMaxEmPixels : static_cast<int>(-height);
  } else if (height > 0) {
    // A positive height asks for the whole cell, ascent plus descent.
    const long cell = static_cast<long>(face->ascender) - face->descender;
    const long h = std::min<long>(height, kMaxEmPixels);
    em = cell > 0 ? static_cast<int>((h * face->units_per_EM + cell / 2) / cell) : static_cast<int>(h);
  }
  return std::clamp(em, 1, kMaxEmPixels);
}

std::shared_ptr<FontFace> OpenFace(const FontFile& file, LONG height, bool bold, bool italic,
                                   std::shared_ptr<FontFace> fallback) {
  using Key = std::tuple<FontFile, LONG, bool, bool, const FontFace*>;
  // The fallback's address is part of the key, so the same file gets one face per fallback; cached
  // faces are never released.
  static auto& open = *new std::map<Key, std::shared_ptr<FontFace>>;
  const Key key{file, height, bold, italic, fallback.get()};
  if (auto it = open.find(key); it != open.end()) return it->second;
  if (!Library()) return nullptr;
  FT_Face face = nullptr;
  // A file that fails to open is not cached, so the next call tries again.
  if (FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0) return nullptr;
  const int em = EmPixelsFor(face, height);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto made = std::make_shared<FontFace>(face, em, bold, italic, std::move(fallback));
  open.emplace(key, made);
  return made;
}

// The face name up to its terminator or its 32 characters.
std::u16string_view FaceName(const LOGFONTW& font) {
  // LF_FACESIZE is 32; a name without a terminator takes all 32 characters.
  const WCHAR* end = std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0');
  return std::u16string_view(font.lfFaceName, static_cast<size_t>(end - font.lfFaceName));
}

}  // namespace

std::shared_ptr<FontFace> OpenFont(const LOGFONTW& font) {
  // Pitch lives in the low two bits of lfPitchAndFamily; weights from FW_SEMIBOLD (600) up are
  // drawn bold.
  const bool fixed = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH;
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const bool italic = font.lfItalic != 0;
  const auto file = Resolve(FaceName(font), fixed);
  if (!file) return nullptr;
  std::shared_ptr<FontFace> fallback;
  // An empty name resolves to the gothic. When the chosen file is the gothic itself it gets no
  // fallback, and the fallback has none, so a lookup goes at most one face deep.
  if (const auto gothic = Resolve(u"", fixed); gothic && *gothic != *file)
    fallback = OpenFace(*gothic, font.lfHeight, bold, italic, nullptr);
  return OpenFace(*file, font.lfHeight, bold, italic, std::move(fallback));
}

FontFace::FontFace(FT_Face face, int emPixels, bool bold, bool italic, std::shared_ptr<FontFace> fallback)
    : face_(face), bold_(bold), italic_(italic), fallback_(std::move(fallback)) {
  const FT_Size_Metrics& size = face_->size->metrics;
  // The metrics are 26.6 fixed point; adding 63 before the shift rounds up, so an ascender of 1000
  // (15.6 px) gives 16.
  metrics_.ascent = static_cast<int>((size.ascender + 63) >> 6);
  metrics_.descent = static_cast<int>((-size.descender + 63) >> 6);
  metrics_.emPixels = emPixels;
  metrics_.maxCharWidth = static_cast<int>((size.max_advance + 63) >> 6);
  metrics_.aveCharWidth = GlyphFor(U'x').advance;
}

FontFace::~FontFace() { FT_Done_Face(face_); }

const Glyph& FontFace::GlyphFor(char32_t c) {
  // Every result is cached, including borrowed fallback glyphs and empty control characters;
  // references stay valid because unordered_map keeps its elements in place on rehash.
  if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
  Glyph glyph;
  if (c >= 0x20) {  // control characters take no room
    const FT_UInt index = FT_Get_Char_Index(face_, c);
    // Glyph index 0 means the font lacks the character; without a fallback, that missing-glyph
    // shape is drawn.
    glyph = (index == 0 && fallback_) ? fallback_->GlyphFor(c) : Render(index);
  }
  return glyphs_.emplace(c, std::move(glyph)).first->second;
}

Glyph FontFace::Render(unsigned index) {
  Glyph glyph;
  // Embedded bitmaps are skipped so emboldening and slanting work on outlines. A failed load gives
  // an empty glyph with no advance.
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return glyph;
  FT_GlyphSlot slot = face_->glyph;
  if (bold_) FT_GlyphSlot_Embolden(slot);
  if (italic_) FT_GlyphSlot_Oblique(slot);
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    uint8_t* out = glyph.coverage.data() + static_cast<size_t>(y) * glyph.width;
    for (int x = 0; x < glyph.width; ++x) {
      // Mono rows pack eight pixels per byte, leftmost in the top bit: x = 10 reads byte 1, bit 5.
      // Other pixel modes leave no ink.
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        out[x] = row[x];
    }
  }
  return glyph;
}

}  // namespace ce::gdi

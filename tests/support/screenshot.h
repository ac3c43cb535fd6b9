// Screenshots (a script's `shot FILE.png`) read back from their PNG files, and captures of
// an X server's screen (`xwd -root`) read back from their X window dumps.
#pragma once
#include <ce/gdi.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screenshot {

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, rows from the top
  bool Empty() const { return width == 0; }
  // The colour at a point; CLR_INVALID outside the picture (so always when it is empty).
  COLORREF At(int x, int y) const;
};

// The picture in the file; empty when it cannot be read.
Shot Read(const std::string& hostPath);
// The picture of an X window dump in true or direct colour at 24 or 32 bits a pixel; empty
// when the file cannot be read or is of another kind.
Shot ReadXwd(const std::string& hostPath);

// A bitmap of the test program's resources in a memory DC, for reading its pixels.
class Picture {
 public:
  explicit Picture(WORD id);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Loaded() const { return bitmap_ != nullptr; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HBITMAP bitmap_;
  HDC dc_;
};

// Whether the w × h block at (x, y) of the shot equals the one at (px, py) of the picture.
bool SameBlock(const Shot& shot, int x, int y, const Picture& picture, int px, int py, int w, int h);

// Colours of a line of text drawn by DrawTextW over a filled background.
struct TextLook {
  COLORREF ink, paper;
};
// Whether `band` of the shot shows the start of `text` as the layer draws it on a new
// memory DC (its own font, the top row of the band, DT_SINGLELINE): the text's first
// columns, at least `columns` of them (all when the text is narrower) and as many as the
// band holds after that place, equal the shot's pixels at some place within the band.
bool ShowsTextStart(const Shot& shot, std::u16string_view text, const TextLook& look, const RECT& band, int columns);

// The number of places within `area` of the shot that show the whole of `text` as the layer
// draws it in `font` on one line, in any ink on any plain paper: every pixel the text covers
// fully is of one colour, and every pixel between its strokes that it leaves untouched is of
// another. A text cut short (clipped, or ended in "…") is not found.
int WholeTextPlaces(const Shot& shot, std::u16string_view text, HFONT font, const RECT& area);

}  // namespace screenshot

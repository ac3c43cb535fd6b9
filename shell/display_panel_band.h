// A line of text drawn once in the LCD's colours, 16 rows high, that scrolls through the
// text band of the main window: the song title and the idle banner. The text enters at the
// band's right edge, moves left one pixel per step, is clipped at x 31, and starts again
// once it has left the band.
#pragma once
#include <cstdint>

#include <ce/types.h>

class MainWindow;

class TextBand {
 public:
  // Measures the text on the window DC and draws it on an image of its width + 2 filled
  // with `background`.
  TextBand(const MainWindow& window, HBRUSH background, LPCWSTR text);
  ~TextBand();
  TextBand(const TextBand&) = delete;
  TextBand& operator=(const TextBand&) = delete;

  int32_t Width() const { return width_; }
  // The scroll position after `position`: one pixel on, 0 once the text has left the band.
  int32_t Next(int32_t position) const;
  // Copies the text at scroll position `position` into the band of the back buffer and
  // of the window DC.
  void Show(int32_t position) const;

  // Which columns of the image a position shows, and where.
  struct Copy {
    int x;        // in the band
    int sourceX;  // in the image
    int width;    // nothing when 0 or less
    bool operator==(const Copy&) const = default;
  };
  static Copy CopyAt(int32_t position);

 private:
  const MainWindow& window_;
  int32_t width_ = 0;
  HDC image_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

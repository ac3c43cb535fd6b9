// The panel's drawing: glyph readouts, the time readout, the device code and the clearing
// of the band and meters. Each readout is drawn glyph by glyph on the back buffer, then its
// rectangle is copied to the window DC.
#include <ce/gdi.h>
#include <ce/resources.h>

#include "shell/display_panel.h"
#include "shell/display_panel_layout.h"
#include "shell/main_window.h"

namespace {

constexpr WORD kGlyphStrip = 106;

// The glyph strip selected into a memory DC; both are deleted with the object.
struct GlyphSurface {
  explicit GlyphSurface(const MainWindow& window)
      : dc(CreateCompatibleDC(window.windowDC)), strip(LoadBitmapW(window.Instance(), MAKEINTRESOURCEW(kGlyphStrip))) {
    SelectObject(dc, strip);
  }
  ~GlyphSurface() { Delete(dc, strip); }
  GlyphSurface(const GlyphSurface&) = delete;
  GlyphSurface& operator=(const GlyphSurface&) = delete;

  static void Delete(HDC dc, HBITMAP strip) {
    DeleteDC(dc);
    DeleteObject(strip);
  }

  HDC dc;
  HBITMAP strip;
};

void DrawGlyph(HDC backBuffer, HDC glyphs, int x, int y, int glyph) {
  BitBlt(backBuffer, x, y, lcd::kGlyphWidth, lcd::kGlyphHeight, glyphs, lcd::kGlyphWidth * glyph, 0, SRCCOPY);
}

int FormWidth(int count) { return lcd::kReadoutPitch * count - 1; }

}  // namespace

void DisplayPanel::PrepareGlyphs() {
  // The panel keeps the new surface; the surface object takes any older one to delete.
  GlyphSurface surface(window_);
  surface.dc = glyphs_.exchange(surface.dc);
  surface.strip = glyphStrip_.exchange(surface.strip);
}

void DisplayPanel::ReleaseGlyphs() {
  // Another thread may still hold the old handles for a moment: its drawing with them
  // then fails, as drawing with a deleted DC does.
  GlyphSurface::Delete(glyphs_.exchange(nullptr), glyphStrip_.exchange(nullptr));
}

void DisplayPanel::DrawReadout(HDC glyphs, int y, const lcd::Form& form) {
  for (int i = 0; i < form.count; ++i) DrawGlyph(window_.backBuffer, glyphs, lcd::kReadoutX[i], y, form.glyphs[i]);
  window_.ShowFromBackBuffer(lcd::kReadoutX[0], y, FormWidth(form.count), lcd::kGlyphHeight);
}

void DisplayPanel::ShowNumber(int value, int selector) {
  if (selector != kTempoRow && selector != kTimebaseRow) return;
  (selector == kTempoRow ? tempoRow_ : timebaseRow_) = value;
  const GlyphSurface glyphs(window_);
  DrawReadout(glyphs.dc, selector == kTempoRow ? lcd::kTempoY : lcd::kTimebaseY, lcd::ThreeDigits(value));
}

void DisplayPanel::ShowElapsedTime(int32_t hundredths) {
  const GlyphSurface glyphs(window_);
  const HDC back = window_.backBuffer;
  const lcd::TimeForm form = lcd::ElapsedTime(hundredths);
  auto colon = [back](int x, bool lit) {
    for (int y : lcd::kColonDotY) SetPixel(back, x, y, lit ? lcd::kLit : lcd::kUnlitColour);
  };
  if (form.overflow) {
    // Clears the readout first, so no digit of the last time stays between the Es.
    const RECT readout = {lcd::kTimeX, lcd::kTimeY, lcd::kTimeX + lcd::kTimeWidth, lcd::kTimeY + lcd::kGlyphHeight};
    FillRect(back, &readout, background_);
    for (int x : lcd::kTimeOverflowX) DrawGlyph(back, glyphs.dc, x, lcd::kTimeY, lcd::kE);
    colon(lcd::kOverflowColonX, true);
  } else {
    for (size_t i = 0; i < form.digits.size(); ++i) {
      DrawGlyph(back, glyphs.dc, lcd::kTimeDigitX[i], lcd::kTimeY, form.digits[i]);
    }
    colon(lcd::kFirstColonX, form.firstColonLit);
    colon(lcd::kSecondColonX, form.secondColonLit);
  }
  window_.ShowFromBackBuffer(lcd::kTimeX, lcd::kTimeY, lcd::kTimeWidth, lcd::kGlyphHeight);
}

void DisplayPanel::DrawDeviceCode(int family) {
  // A name of no family copies from the face's top-left corner.
  constexpr std::array<POINT, 3> kNoLetters = {};
  const auto& letters = family < 0 ? kNoLetters : lcd::kDeviceFamilies[family].letters;
  const HDC back = window_.backBuffer;
  for (size_t i = 0; i < letters.size(); ++i) {
    BitBlt(back, lcd::kReadoutX[i], lcd::kDeviceY, lcd::kGlyphWidth, lcd::kGlyphHeight, back, letters[i].x,
           letters[i].y, SRCCOPY);
  }
  window_.ShowFromBackBuffer(lcd::kReadoutX[0], lcd::kDeviceY, FormWidth(3), lcd::kGlyphHeight);
}

void DisplayPanel::ClearTitleAndMeters() {
  for (auto& l : level) l = 0;
  for (HDC surface : {window_.windowDC, window_.backBuffer}) {
    for (int channel = 0; channel < kChannels; ++channel) {
      const int x = lcd::MeterX(channel);
      const RECT meter = {x, lcd::kMeterTop, x + lcd::kMeterWidth, lcd::kMeterFloor};
      FillRect(surface, &meter, background_);
    }
    FillRect(surface, &lcd::kBandClear, background_);
  }
}

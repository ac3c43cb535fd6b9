/*
 * Draws the player's status face straight onto the bound picture control's display context, with
 * pieces made for each sequencer run. SequencerStarting builds them in order: the title image, the
 * solid meter images and brushes, the digit and arrow glyphs, then the device tile made from those
 * digits. It then draws the selected channel's page. Refresh replays the feed's news: changed
 * readouts of the selected channel, title steps and meter falls. SequencerEnding drains the feed
 * once more and frees the run's pieces; readout, title and meter drawing then draw nothing until
 * the next run.
 */
#include "lite/status_display.h"

#include <ce/gdi.h>
#include <ce/resources.h>
#include <ce/windows.h>

#include <algorithm>
#include <string_view>

#include "ports/midi.h"
#include "settings/devices.h"

namespace lite {
namespace {

// Bitmap resources of the glyphs and device tiles.
constexpr int kDigitBitmaps = 150;  // 150-159: the digits 0 to 9
constexpr int kComTileBitmap = 160;
constexpr int kTgxTileBitmap = 161;
constexpr int kSssTileBitmap = 164;
constexpr int kLeftBitmap = 170;
constexpr int kRightBitmap = 171;
constexpr int kUnsetBitmap = 175;

// A pan of 64 is the centre and draws as left arrow, right arrow, 0; other pans draw as a distance
// from it.
constexpr int kPanCentre = 64;
constexpr int kTileDigitX = 14;
constexpr int kTileMoves = 10;  // the tile is drawn when this many moves have passed since the last
constexpr int kBandClearHeight = 15;
// 50 rows; a meter level is clamped to this before drawing.
constexpr int kMeterHeight = StatusDisplay::kMeterFloor - StatusDisplay::kMeterTop;

HBITMAP Load(HINSTANCE instance, int id) { return LoadBitmapW(instance, MAKEINTRESOURCEW(id)); }

bool Contains(LPCWSTR text, std::u16string_view part) { return std::u16string_view(text).find(part) != std::u16string_view::npos; }

}  // namespace

// Any surface already held is released first, so Make can be called again. The bitmap is stored
// before the context is checked, so a failed context still deletes it.
bool Surface::Make(HDC dc, HBITMAP bitmap) {
  Release();
  if (!bitmap) return false;
  dc_ = CreateCompatibleDC(dc);
  bitmap_ = bitmap;
  if (!dc_) {
    Release();
    return false;
  }
  // The context's original object is kept so Release can select it back before deleting the
  // context.
  previous_ = SelectObject(dc_, bitmap_);
  return true;
}

// Every member ends null, so a second call, such as the destructor after an explicit release, does
// nothing.
void Surface::Release() {
  if (dc_) {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
}

struct StatusDisplay::Glyphs {
  std::array<Surface, 10> digits;
  Surface left, right, unset, tile;
};

struct StatusDisplay::RunDrawing {
  int width = 0;  // of the control
  int titleWidth = 0;
  HBRUSH light = nullptr, background = nullptr, dark = nullptr;
  Surface title, lightMeter, backgroundMeter, darkMeter;

  // Each Release leaves its surface empty, so the surfaces' own destructors after this body do
  // nothing more.
  ~RunDrawing() {
    title.Release();
    lightMeter.Release();
    backgroundMeter.Release();
    darkMeter.Release();
    for (HBRUSH brush : {light, background, dark}) DeleteObject(brush);
  }
};

// This brush lasts as long as the display, so ClearMeterArea works outside a run.
StatusDisplay::StatusDisplay() : background_(CreateSolidBrush(kBackground)) {}

// SequencerEnding goes first, so the run's contexts go while the display context is still held.
StatusDisplay::~StatusDisplay() {
  SequencerEnding();
  if (displayDC_) ReleaseDC(picture_, displayDC_);
  DeleteObject(background_);
}

// The instance is updated every time, but the display context is taken again only for a different
// control, and the old one is released first.
void StatusDisplay::Bind(HWND picture, HINSTANCE instance) {
  instance_ = instance;
  if (picture == picture_) return;
  if (displayDC_) ReleaseDC(picture_, displayDC_);
  picture_ = picture;
  displayDC_ = GetDC(picture);
}

// A null title becomes empty, so measuring and drawing it need no check.
void StatusDisplay::SetTitle(LPCWSTR title) { title_ = title ? title : u""; }

// The glyphs must exist before BuildDeviceTile, which copies digit glyphs, and before DrawPage.
// Without a bound control nothing is made.
void StatusDisplay::SequencerStarting(LPCWSTR deviceName) {
  if (!picture_) return;
  PrepareRunDrawing();
  glyphs_ = std::make_unique<Glyphs>();
  for (int digit = 0; digit < 10; ++digit) glyphs_->digits[digit].Make(displayDC_, Load(instance_, kDigitBitmaps + digit));
  glyphs_->left.Make(displayDC_, Load(instance_, kLeftBitmap));
  glyphs_->right.Make(displayDC_, Load(instance_, kRightBitmap));
  glyphs_->unset.Make(displayDC_, Load(instance_, kUnsetBitmap));
  BuildDeviceTile(deviceName);
  DrawPage();
}

void StatusDisplay::SequencerEnding() {
  // Runs while run_ and glyphs_ still exist, so the last news is drawn before they go.
  Refresh();
  run_.reset();
  glyphs_.reset();
}

void StatusDisplay::Refresh() {
  const DisplayFeed::News news = feed_.Take();
  const std::pair<ChannelReadout, Row> rows[] = {{ChannelReadout::kVolume, Row::kLevel},
                                                 {ChannelReadout::kPan, Row::kPan},
                                                 {ChannelReadout::kReverb, Row::kReverb},
                                                 {ChannelReadout::kChorus, Row::kChorus}};
  const int channel = selected_;
  for (const auto& [readout, row] : rows) {
    // `changed` holds one channel mask per readout; only the selected channel's bit is tested:
    // with channel 2 selected, bit value 4 redraws that row.
    if (news.changed[static_cast<size_t>(readout)] & (1u << channel)) {
      ShowChannelValue(channel, channels_.Of(readout)[channel], row);
    }
  }
  for (uint32_t step = 0; step < news.titleSteps; ++step) ScrollTitle();
  for (const MeterFall& fall : news.falls) DropMeters(fall);
}

// The scroll starts at minus the control's width, so the first step draws the title at x width -
// 1: on a 240-pixel control, at x 239.
void StatusDisplay::PrepareRunDrawing() {
  auto drawing = std::make_unique<RunDrawing>();
  RECT frame{};
  GetWindowRect(picture_, &frame);
  drawing->width = frame.right - frame.left;
  scrollPosition_ = -drawing->width;
  HDC dc = displayDC_;

  SIZE extent{};
  GetTextExtentExPointW(dc, title_.c_str(), static_cast<int>(title_.size()), 0, nullptr, nullptr, &extent);
  drawing->titleWidth = extent.cx;
  drawing->light = CreateSolidBrush(kLight);
  drawing->background = CreateSolidBrush(kBackground);
  drawing->dark = CreateSolidBrush(kDark);

  // Two background columns wider than the text. Each step moves the image one pixel left and
  // leaves its old last column uncovered, and that column was already background, so the text
  // leaves no trail.
  RECT image{0, 0, drawing->titleWidth + 2, kTitleHeight};
  if (drawing->title.Make(dc, CreateCompatibleBitmap(dc, image.right, image.bottom))) {
    FillRect(drawing->title.dc(), &image, drawing->background);
    SetBkColor(drawing->title.dc(), kBackground);
    SetTextColor(drawing->title.dc(), kTitleText);
    DrawTextW(drawing->title.dc(), title_.c_str(), static_cast<int>(title_.size()), &image, DT_SINGLELINE);
  }
  // Each meter image is one solid colour at full meter height; DropMeters copies slices of them.
  const RECT meter{0, 0, kMeterWidth, kMeterHeight};
  const std::pair<Surface*, HBRUSH> meters[] = {
      {&drawing->lightMeter, drawing->light}, {&drawing->backgroundMeter, drawing->background}, {&drawing->darkMeter, drawing->dark}};
  for (const auto& [surface, brush] : meters) {
    if (surface->Make(dc, CreateCompatibleBitmap(dc, kMeterWidth, kMeterHeight))) FillRect(surface->dc(), &meter, brush);
  }
  const RECT band{0, 0, drawing->width, kBandClearHeight};
  FillRect(dc, &band, drawing->background);
  // Installed last, so run_ never holds a half-made drawing.
  run_ = std::move(drawing);
}

// The tile starts as a copy of the device kind's bitmap. For a serial device, the lowest digit
// from 1 to 4 that the name holds is drawn over it at x 14; a name without one shows no digit. A
// name holding several kinds ends with the last matching tile.
void StatusDisplay::BuildDeviceTile(LPCWSTR deviceName) {
  HBITMAP tile = CreateCompatibleBitmap(displayDC_, kTileWidth, kGlyphHeight);
  if (!glyphs_->tile.Make(displayDC_, tile)) return;
  HDC to = glyphs_->tile.dc();
  const auto copyTile = [&](int id) {
    Surface scratch;
    // The scratch surface owns the loaded bitmap and frees it when the lambda returns.
    if (scratch.Make(displayDC_, Load(instance_, id))) BitBlt(to, 0, 0, kTileWidth, kGlyphHeight, scratch.dc(), 0, 0, SRCCOPY);
  };
  if (settings::HoldsMark(deviceName, settings::DeviceKind::kSerial)) {
    copyTile(kComTileBitmap);
    for (int port = 1; port <= 4; ++port) {
      const char16_t digit[] = {static_cast<char16_t>(u'0' + port), u'\0'};
      if (!Contains(deviceName, digit)) continue;
      BitBlt(to, kTileDigitX, 0, kGlyphWidth, kGlyphHeight, glyphs_->digits[port].dc(), 0, 0, SRCCOPY);
      break;
    }
  }
  if (settings::HoldsMark(deviceName, settings::DeviceKind::kCard)) copyTile(kTgxTileBitmap);
  if (settings::HoldsMark(deviceName, settings::DeviceKind::kSoftwareSynthesizer)) copyTile(kSssTileBitmap);
}

void StatusDisplay::ShowChannelValue(int channel, int value, Row row) {
  if (channel == selected_) DrawRow(row, value);
}

void StatusDisplay::ShowChannelPage() { DrawPage(); }

void StatusDisplay::DrawPage() {
  const int channel = selected_;
  DrawRow(Row::kLevel, channels_.volume[channel]);
  DrawRow(Row::kPan, channels_.pan[channel]);
  DrawRow(Row::kReverb, channels_.reverb[channel]);
  DrawRow(Row::kChorus, channels_.chorus[channel]);
  DrawRow(Row::kChannel, channel);
}

void StatusDisplay::StepChannel(int step) {
  const int channel = selected_;
  // Step 0 only redraws the channel number. A step past the first or last channel leaves the
  // selection unchanged, without wrapping.
  if (step == 0) return ShowChannelValue(channel, channel, Row::kChannel);
  const int next = channel + (step > 0 ? 1 : -1);
  if (next < 0 || next >= midi::kChannels) return;
  selected_ = next;
  ShowChannelPage();
}

void StatusDisplay::DrawRow(Row row, int value) {
  if (!glyphs_ || !displayDC_) return;
  const int y = RowY(row);
  switch (row) {
    case Row::kKeyShift:
      return;  // the face's placeholder stays
    case Row::kChannel:
      // Channels are shown counted from 1 after a leading 0: index 9 draws 0, 1, 0, and index 0
      // draws 0, 0, 1.
      return DrawDigits(y, 0, (value + 1) / 10 % 10, (value + 1) % 10);
    case Row::kPan:
      if (value == kPanCentre) {
        Copy(glyphs_->left.dc(), kReadoutX, y, kGlyphWidth);
        Copy(glyphs_->right.dc(), kReadoutX + kGlyphPitch, y, kGlyphWidth);
        Copy(glyphs_->digits[0].dc(), kReadoutX + 2 * kGlyphPitch, y, kGlyphWidth);
        return;
      }
      // Two digits hold the distance from the centre; a stray value beyond them reads unset.
      if (value >= 0 && value <= kPanCentre + 99) {
        // A pan of 40 draws left, 2, 4; a pan of 100 draws right, 3, 6.
        const int distance = value < kPanCentre ? kPanCentre - value : value - kPanCentre;
        Copy((value < kPanCentre ? glyphs_->left : glyphs_->right).dc(), kReadoutX, y, kGlyphWidth);
        Copy(glyphs_->digits[distance / 10].dc(), kReadoutX + kGlyphPitch, y, kGlyphWidth);
        Copy(glyphs_->digits[distance % 10].dc(), kReadoutX + 2 * kGlyphPitch, y, kGlyphWidth);
        return;
      }
      break;
    default:
      // Three digits with leading zeros: 100 draws 1, 0, 0 and 7 draws 0, 0, 7. Values outside
      // 0-999 fall through to the unset glyph.
      if (value >= 0 && value <= 999) return DrawDigits(y, value / 100, value % 100 / 10, value % 10);
      break;
  }
  // The unset glyph is 11 pixels wide, covering all three glyph cells: two pitches of 4 plus one
  // width of 3.
  Copy(glyphs_->unset.dc(), kReadoutX, y, kUnsetWidth);
}

// Each digit must be 0-9, since it indexes the glyph array; callers reduce values to single
// digits.
void StatusDisplay::DrawDigits(int y, int first, int second, int third) {
  int x = kReadoutX;
  for (int digit : {first, second, third}) {
    Copy(glyphs_->digits[digit].dc(), x, y, kGlyphWidth);
    x += kGlyphPitch;
  }
}

void StatusDisplay::Copy(HDC source, int x, int y, int width) {
  BitBlt(displayDC_, x, y, width, kGlyphHeight, source, 0, 0, SRCCOPY);
}

void StatusDisplay::ScrollTitle() {
  if (!run_) return;
  RunDrawing& d = *run_;
  // Once the position passes the title width the image has left the band, and the position goes
  // back to minus the control width, so the title enters at the right again.
  if (scrollPosition_ > d.titleWidth) scrollPosition_ = -d.width;
  ++scrollPosition_;
  BitBlt(displayDC_, -scrollPosition_, 0, d.titleWidth + 2, kTitleHeight, d.title.dc(), 0, 0, SRCCOPY);
  // The counter skips calls while it is at most 10 and draws on the next one, so the tile is drawn
  // every twelfth call. Its start at 10 draws the tile on the second move, and its count carries
  // across runs.
  if (tileCounter_ <= kTileMoves) {
    ++tileCounter_;
    return;
  }
  tileCounter_ = 0;
  if (glyphs_ && displayDC_) BitBlt(displayDC_, kReadoutX, kDeviceRowY, kTileWidth, kGlyphHeight, glyphs_->tile.dc(), 0, 0, SRCCOPY);
}

void StatusDisplay::DropMeters(const MeterFall& fall) {
  if (!run_) return;
  const RunDrawing& d = *run_;
  HDC dc = displayDC_;
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    if (!(fall.fallen & (1u << channel))) continue;
    const int x = MeterX(channel);
    // Levels are clamped to 0-50, and a level of 0 repaints the whole column with background.
    const int m = std::max(0, std::min<int>(fall.levels[channel], kMeterHeight));
    if (m < 1) BitBlt(dc, x, kMeterTop, kMeterWidth, kMeterHeight, d.backgroundMeter.dc(), 0, 0, SRCCOPY);
    // The two rows above the bar go back to the background.
    BitBlt(dc, x, kMeterFloor - 2 - m, kMeterWidth, 2, d.backgroundMeter.dc(), 0, 0, SRCCOPY);
    // The bottom `lit` rows of the bar are light and the rest dark. For m 30 with masterVolume at
    // midi::kMaxValue, all 30 rows are light; at 0, rows 40-69 are all dark.
    const int lit = m * fall.masterVolume / midi::kMaxValue;
    BitBlt(dc, x, kMeterFloor - m, kMeterWidth, m - lit, d.darkMeter.dc(), 0, 0, SRCCOPY);
    BitBlt(dc, x, kMeterFloor - lit, kMeterWidth, lit, d.lightMeter.dc(), 0, 0, SRCCOPY);
  }
}

// Uses the display's own brush, so no run is needed; the area is x 2-143 and rows 20-69.
void StatusDisplay::ClearMeterArea() {
  if (!displayDC_) return;
  const RECT area{kMeterLeft, kMeterTop, kMeterAreaRight, kMeterFloor};
  FillRect(displayDC_, &area, background_);
}

}  // namespace lite

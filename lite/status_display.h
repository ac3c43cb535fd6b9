// The compact player's status display: live values drawn over the face (bitmap 146) of the
// player window's picture control. The title scrolls through the band at the top, sixteen
// meters stand over the channel numbers, and a column of readouts shows one selected channel
// (LEVEL, PAN, REVERB, CHORUS, MIDICH) and the output device (DEVICE).
//
// Everything draws straight onto the control's pixels, without a back buffer: a repaint of
// the control shows the bare face until the next drawing. The readouts draw only while a
// sequencer thread runs (its glyphs exist from SequencerStarting to SequencerEnding); at
// other times StepChannel still moves the selection, which the next page drawing shows.
// All of it runs on the window's thread: what the sequencer plays reaches the display
// through the engine's tables and feed, which Refresh draws.
#pragma once
#include <ce/types.h>

#include <array>
#include <memory>
#include <string>

#include "engine/player_owner.h"

namespace lite {

// A memory drawing context with its own bitmap selected; released with it.
class Surface {
 public:
  Surface() = default;
  ~Surface() { Release(); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Makes a context compatible with `dc` holding `bitmap` (taken over); false when either is
  // missing.
  bool Make(HDC dc, HBITMAP bitmap);
  void Release();
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

class StatusDisplay {
 public:
  // The face's geometry, in pixels of the picture control.
  static constexpr int kTitleHeight = 16;
  static constexpr int kMeterTop = 20;
  static constexpr int kMeterFloor = 70;  // bars stand on the row above
  static constexpr int kMeterWidth = 7;
  static constexpr int kMeterPitch = 9;
  static constexpr int kMeterLeft = 2;
  static constexpr int kMeterAreaRight = 144;
  static constexpr int kReadoutX = 175;
  static constexpr int kGlyphPitch = 4;
  static constexpr int kGlyphWidth = 3;
  static constexpr int kGlyphHeight = 5;
  static constexpr int kUnsetWidth = 11;
  static constexpr int kTileWidth = 17;
  static constexpr int kDeviceRowY = 22;

  // The readout rows, top to bottom; key shift is never drawn.
  enum class Row { kLevel, kPan, kReverb, kChorus, kKeyShift, kChannel };
  static constexpr int RowY(Row row) { return 30 + 8 * static_cast<int>(row); }
  static constexpr int MeterX(int channel) { return kMeterLeft + kMeterPitch * channel; }

  // Colours of the display.
  static constexpr COLORREF kBackground = RGB(0, 0, 96);
  static constexpr COLORREF kLight = RGB(100, 135, 240);
  static constexpr COLORREF kDark = RGB(0, 0, 125);
  static constexpr COLORREF kTitleText = RGB(110, 150, 255);

  StatusDisplay();
  ~StatusDisplay();
  StatusDisplay(const StatusDisplay&) = delete;
  StatusDisplay& operator=(const StatusDisplay&) = delete;

  ChannelTables& Channels() { return channels_; }
  DisplayFeed& Feed() { return feed_; }
  int SelectedChannel() const { return selected_; }

  // Binds the display to the picture control; its drawing context is taken once per control
  // and kept until another control is bound or the display goes.
  void Bind(HWND picture, HINSTANCE instance);
  void SetTitle(LPCWSTR title);
  // The title the band scrolls; set and read on the window's thread.
  const std::u16string& Title() const { return title_; }

  // A sequencer thread starts: its glyphs, device tile, title image and meter images, the
  // cleared title band and the selected channel's page.
  void SequencerStarting(LPCWSTR deviceName);
  // The thread has ended: what the feed still holds is drawn, then everything
  // SequencerStarting made goes.
  void SequencerEnding();
  // Draws, in order, what the sequencer did since the last call: the selected channel's
  // changed readouts, every title step and every meter fall.
  void Refresh();

  // Every readout of the selected channel.
  void ShowChannelPage();
  // 0 redraws the channel number; +1 and -1 select the next or previous channel, within 1-16.
  void StepChannel(int step);
  // Paints the meter area with the background.
  void ClearMeterArea();

 private:
  struct Glyphs;
  struct RunDrawing;

  // The readout of `row` when `channel` is the selected one.
  void ShowChannelValue(int channel, int value, Row row);
  void DrawPage();
  void DrawRow(Row row, int value);
  void DrawDigits(int y, int first, int second, int third);
  void Copy(HDC source, int x, int y, int width);
  void BuildDeviceTile(LPCWSTR deviceName);
  void PrepareRunDrawing();
  // The title moves one pixel to the left, entering again at the right once it has gone;
  // every twelfth move also draws the device tile.
  void ScrollTitle();
  // Draws the meters that fell at their levels after the fall, the part that the master
  // volume lets through in the light colour.
  void DropMeters(const MeterFall& fall);

  ChannelTables channels_;
  DisplayFeed feed_;
  int selected_ = 0;
  HINSTANCE instance_ = nullptr;
  HWND picture_ = nullptr;
  HDC displayDC_ = nullptr;
  HBRUSH background_ = nullptr;

  std::u16string title_;
  std::unique_ptr<Glyphs> glyphs_;

  // The drawing of one sequencer run; kept between runs: the counters.
  std::unique_ptr<RunDrawing> run_;
  int32_t scrollPosition_ = 0;
  int32_t tileCounter_ = 10;
};

}  // namespace lite

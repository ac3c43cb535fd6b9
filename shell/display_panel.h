// The display panel: the LCD area of the main window. It keeps the values the engine hands
// over (title, per-channel values and levels, selected channel) and draws the readouts, the
// device code and the idle banner. Every drawing goes to the main window's back buffer and
// the changed rectangle is then copied to its window DC, so a repaint shows the latest look.
//
// The sequencer thread writes the channel tables, and the idle scroller thread and the
// user-interface thread share the plain 32-bit values without locks, so each is an atomic.
// Drawing calls are whole, so the idle scroller and the user-interface thread may draw at
// the same time.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include <ce/types.h>

#include "engine/player_owner.h"

class MainWindow;
class TextBand;
namespace lcd {
struct Form;
}

// The per-channel tables are the engine's (ChannelTables); the panel holds them for the
// player's life and draws from them.
class DisplayPanel : public ChannelTables {
 public:
  static constexpr int kChannels = midi::kChannels;
  // What a readout row shows before anything has been drawn on it: the face's placeholder.
  static constexpr int32_t kPlaceholder = INT32_MIN;

  // Readout kinds of ShowChannelValue.
  enum ChannelKind { kVolume, kPan, kReverb, kChorus, kExpression, kChannelNumber, kChannelKinds };
  // Selectors of ShowNumber.
  static constexpr int kTempoRow = 6;
  static constexpr int kTimebaseRow = 7;

  // Draws through the window's DCs as they are at each call; with none, it only keeps state.
  explicit DisplayPanel(const MainWindow& window);
  ~DisplayPanel();
  DisplayPanel(const DisplayPanel&) = delete;
  DisplayPanel& operator=(const DisplayPanel&) = delete;

  // Keeps its own copy of the title; the previous copy is released.
  void SetTitle(LPCWSTR text);
  LPCWSTR Title() const { return title_.c_str(); }
  // The LCD's background colour, RGB(0x00, 0x01, 0x67), kept for the panel's life.
  HBRUSH BackgroundBrush() const { return background_; }

  // Empties the sixteen meters (their levels too) and the text band.
  void ClearTitleAndMeters();

  // The channel readouts' glyphs exist from PrepareGlyphs to ReleaseGlyphs (a sequencer
  // thread's life); without them the channel readouts stay as they are.
  void PrepareGlyphs();
  void ReleaseGlyphs();
  bool GlyphsReady() const { return glyphs_ != nullptr; }

  // Shows one of the selected channel's values (kind 0-4) or the channel number (kind 5,
  // value the channel index); another channel's value changes nothing.
  void ShowChannelValue(int channel, int value, int kind);
  // Shows the selected channel's five values and its number.
  void ShowChannelPage();
  // The channel arrows: +1 selects the next channel, -1 the previous one (not past 16 or 1),
  // and shows its page; 0 redraws the channel number.
  void StepChannel(int step);
  // Shows a value on the tempo (6) or timebase (7) row; other selectors show nothing.
  // Works at any time: it brings its own glyphs.
  void ShowNumber(int value, int selector);
  // Shows MM:SS:hh with blinking colons; brings its own glyphs.
  void ShowElapsedTime(int32_t hundredths);
  // Shows the three-letter code of the device family ("COM", "TGX", "SSS", "MMM" for
  // "WMM"), copied from the letters of the face's row labels.
  void ShowDeviceKind(LPCWSTR deviceName);

  // The idle scroller: a thread below normal priority that scrolls the program's banner
  // through the text band while nothing plays. Start does nothing while it runs; Stop ends
  // it and waits for its end. The banner goes on where it stopped at the next start.
  void StartIdleScroller();
  void StopIdleScroller();
  bool IdleScrollerRunning() const { return idleScrolling_ != 0; }
  // The scroller thread's work for the milliseconds since its last pass, up to `now`:
  // one pixel every 30 ms, drawn with `banner`.
  void ScrollBanner(const TextBand& banner, DWORD now);
  int32_t IdleScrollerPosition() const { return bannerPosition_; }

  // What the readout rows show (kPlaceholder until first shown), also without a window.
  int32_t ChannelRow(int kind) const { return channelRows_[kind]; }
  int32_t TempoRow() const { return tempoRow_; }
  int32_t TimebaseRow() const { return timebaseRow_; }
  std::u16string DeviceRow() const;

  std::atomic<int32_t> titleScrollPosition{0};
  std::atomic<int32_t> selectedChannel{0};
  std::atomic<int32_t> elapsedTime{0};  // hundredths of a second

 private:
  static DWORD IdleScroller(LPVOID panel);
  // Draws a readout of the column at row y with the glyphs of `glyphs`.
  void DrawReadout(HDC glyphs, int y, const lcd::Form& form);
  void DrawDeviceCode(int family);

  const MainWindow& window_;
  HBRUSH background_ = nullptr;
  std::u16string title_;
  std::atomic<HDC> glyphs_{nullptr};
  std::atomic<HBITMAP> glyphStrip_{nullptr};
  std::array<std::atomic<int32_t>, kChannelKinds> channelRows_;
  std::atomic<int32_t> tempoRow_{kPlaceholder};
  std::atomic<int32_t> timebaseRow_{kPlaceholder};
  std::atomic<int> deviceFamily_{-1};  // index into lcd::kDeviceFamilies, -1 for none

  // The idle scroller's thread; the banner's position and step count last for the run.
  std::atomic<int> idleScrolling_{0};
  HANDLE idleThread_ = nullptr;
  HANDLE idleWake_ = nullptr;
  DWORD bannerLast_ = 0;
  int32_t bannerCount_ = 0;
  std::atomic<int32_t> bannerPosition_{0};
};

// The display panel's state: the song title, the per-channel values and levels that the
// engine writes, the selected channel, and what each readout row of the LCD shows.
// The sequencer thread and the user-interface thread share the plain 32-bit values
// without locks, so each is an atomic.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include <ce/types.h>

class DisplayPanel {
 public:
  static constexpr int kChannels = 16;
  static constexpr int32_t kMaxLevel = 50;
  // What a readout row shows before anything has been drawn on it: the face's placeholder.
  static constexpr int32_t kPlaceholder = INT32_MIN;

  // Readout kinds of ShowChannelValue.
  enum ChannelKind { kVolume, kPan, kReverb, kChorus, kExpression, kChannelNumber, kChannelKinds };
  // Selectors of ShowNumber.
  static constexpr int kTempoRow = 6;
  static constexpr int kTimebaseRow = 7;

  using ChannelValues = std::array<std::atomic<int32_t>, kChannels>;

  DisplayPanel();

  // Keeps its own copy of the title; the previous copy is released.
  void SetTitle(LPCWSTR text);
  LPCWSTR Title() const { return title_.c_str(); }

  // Shows a value on the tempo (6) or timebase (7) row; other selectors show nothing.
  void ShowNumber(int value, int selector);
  // Shows one of the selected channel's values; for another channel, or while the glyphs
  // are not ready, the rows stay as they are.
  void ShowChannelValue(int channel, int value, int kind);
  void PrepareGlyphs() { glyphsReady_ = true; }
  void ReleaseGlyphs() { glyphsReady_ = false; }
  bool GlyphsReady() const { return glyphsReady_; }
  // Shows the three-letter code of the device family ("COM", "TGX", "SSS", "MMM" for
  // "WMM"); a name of no family shows none.
  void ShowDeviceKind(LPCWSTR deviceName);
  // Empties the meters.
  void ClearTitleAndMeters();

  // What the readout rows show (kPlaceholder until first shown).
  int32_t ChannelRow(int kind) const { return channelRows_[kind]; }
  int32_t TempoRow() const { return tempoRow_; }
  int32_t TimebaseRow() const { return timebaseRow_; }
  std::u16string DeviceRow() const;

  ChannelValues level;       // 0-50, meter heights
  ChannelValues volume;      // -1 until control change 7 is seen
  ChannelValues pan;         // -1 until control change 10
  ChannelValues reverb;      // -1 until control change 91
  ChannelValues chorus;      // -1 until control change 93
  ChannelValues expression;  // 127 until control change 11
  std::atomic<int32_t> titleScrollPosition{0};
  std::atomic<int32_t> selectedChannel{0};
  std::atomic<int32_t> elapsedTime{0};  // hundredths of a second

 private:
  std::u16string title_;
  std::atomic<bool> glyphsReady_{false};
  std::array<std::atomic<int32_t>, kChannelKinds> channelRows_;
  std::atomic<int32_t> tempoRow_{kPlaceholder};
  std::atomic<int32_t> timebaseRow_{kPlaceholder};
  std::atomic<int> deviceFamily_{-1};  // index into the family table, -1 for none
};

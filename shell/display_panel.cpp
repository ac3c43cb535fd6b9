#include "shell/display_panel.h"

#include <ce/text.h>

#include <iterator>

namespace {

void Fill(DisplayPanel::ChannelValues& values, int32_t value) {
  for (auto& v : values) v = value;
}

// Device families and the three letters each shows.
constexpr struct {
  const WCHAR* family;
  const WCHAR* code;
} kFamilies[] = {{u"COM", u"COM"}, {u"TGX", u"TGX"}, {u"SSS", u"SSS"}, {u"WMM", u"MMM"}};

}  // namespace

DisplayPanel::DisplayPanel() {
  Fill(level, 0);
  Fill(volume, -1);
  Fill(pan, -1);
  Fill(reverb, -1);
  Fill(chorus, -1);
  Fill(expression, 127);
  for (auto& row : channelRows_) row = kPlaceholder;
}

void DisplayPanel::SetTitle(LPCWSTR text) { title_ = text != nullptr ? text : u""; }

void DisplayPanel::ShowNumber(int value, int selector) {
  if (selector == kTempoRow) tempoRow_ = value;
  if (selector == kTimebaseRow) timebaseRow_ = value;
}

void DisplayPanel::ShowChannelValue(int channel, int value, int kind) {
  if (!glyphsReady_ || channel != selectedChannel || kind < 0 || kind >= kChannelKinds) return;
  channelRows_[kind] = value;
}

void DisplayPanel::ShowDeviceKind(LPCWSTR deviceName) {
  // Each family is tested on its own, so a name holding two families shows the later one.
  int shown = -1;
  for (int i = 0; deviceName != nullptr && i < static_cast<int>(std::size(kFamilies)); ++i) {
    if (wcsstr(deviceName, kFamilies[i].family) != nullptr) shown = i;
  }
  deviceFamily_ = shown;
}

std::u16string DisplayPanel::DeviceRow() const {
  const int shown = deviceFamily_;
  return shown < 0 ? std::u16string() : std::u16string(kFamilies[shown].code);
}

void DisplayPanel::ClearTitleAndMeters() { Fill(level, 0); }

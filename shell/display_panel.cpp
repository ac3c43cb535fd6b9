// The panel's values and the operations that choose what to show; their drawing is in
// display_panel_drawing.cpp and the idle scroller in display_panel_scroller.cpp.
#include "shell/display_panel.h"

#include <ce/events.h>
#include <ce/files.h>
#include <ce/gdi.h>
#include <ce/text.h>
#include <ce/threads.h>

#include <iterator>

#include "shell/display_panel_layout.h"

namespace {

// This is the same colour the text band uses as its text background.
constexpr COLORREF kBackground = RGB(0x00, 0x01, 0x67);

}  // namespace

DisplayPanel::DisplayPanel(const MainWindow& window)
    : window_(window),
      background_(CreateSolidBrush(kBackground)),
      idleWake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // Each readout row starts at kPlaceholder, so ChannelRow reports INT32_MIN until that row is
  // first drawn.
  for (auto& row : channelRows_) row = kPlaceholder;
}

DisplayPanel::~DisplayPanel() {
  StopIdleScroller();
  ReleaseGlyphs();
  CloseHandle(idleWake_);
  DeleteObject(background_);
}

void DisplayPanel::SetTitle(LPCWSTR text) { title_ = text != nullptr ? text : u""; }

void DisplayPanel::ShowChannelValue(int channel, int value, int kind) {
  if (channel != selectedChannel || kind < 0 || kind >= kChannelKinds) return;
  const HDC glyphs = glyphs_;
  // The glyph DC is loaded once, so the check and the drawing use the same handle. Without glyphs,
  // the stored row value stays unchanged as well.
  if (glyphs == nullptr) return;
  channelRows_[kind] = value;
  // Kinds 0-4 take their row from kChannelValueY; the channel number has its own row.
  const int y = kind == kChannelNumber ? lcd::kChannelNumberY : lcd::kChannelValueY[kind];
  DrawReadout(glyphs, y, lcd::ChannelValue(kind, value));
}

void DisplayPanel::ShowChannelPage() {
  // The channel is read once, so all six readouts describe one channel even if another thread
  // changes the selection meanwhile.
  const int channel = selectedChannel;
  for (int kind = kVolume; kind < kChannelNumber; ++kind) ShowChannelValue(channel, Of(static_cast<ChannelReadout>(kind))[channel], kind);
  ShowChannelValue(channel, channel, kChannelNumber);
}

void DisplayPanel::StepChannel(int step) {
  const int channel = selectedChannel;
  if (step == 0) {
    ShowChannelValue(channel, channel, kChannelNumber);
    return;
  }
  // Any step other than ±1 is ignored, and so is a step past either end; for example, channel 0
  // with step -1 gives -1 and changes nothing.
  if ((step != 1 && step != -1) || channel + step < 0 || channel + step >= kChannels) return;
  selectedChannel = channel + step;
  ShowChannelPage();
}

std::u16string DisplayPanel::DeviceRow() const {
  const int family = deviceFamily_;
  // A family of -1 gives an empty row.
  return family < 0 ? std::u16string() : std::u16string(lcd::kDeviceFamilies[family].code);
}

void DisplayPanel::ShowDeviceKind(LPCWSTR deviceName) {
  // Each family is tested on its own, so a name holding two families shows the later one.
  int shown = -1;
  for (int i = 0; deviceName != nullptr && i < static_cast<int>(std::size(lcd::kDeviceFamilies)); ++i) {
    if (settings::HoldsMark(deviceName, lcd::kDeviceFamilies[i].kind)) shown = i;
  }
  // The family is stored before drawing, so DeviceRow reports it even when nothing can be drawn.
  deviceFamily_ = shown;
  DrawDeviceCode(shown);
}

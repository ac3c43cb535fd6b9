// The device table: a stored name's kind, and the list entry each settings dialog selects.
#include "settings/devices.h"

#include <ce/text.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using settings::DeviceKind;
using settings::SystemMidiEntry;

TEST(Devices, KindIsTheFirstMarkTheNameHolds) {
  const struct {
    const WCHAR* name;
    std::optional<DeviceKind> kind;
  } cases[] = {{u"COM2:", DeviceKind::kSerial},  {u"TGX1:", DeviceKind::kCard},
               {u"SSS1:", DeviceKind::kSoftwareSynthesizer}, {u"WMM1:", DeviceKind::kSystemMidi},
               {u"TGXCOM", DeviceKind::kSerial},  // tested in table order, not by place in the name
               {u"com1:", std::nullopt},          {u"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(settings::KindOf(c.name), c.kind) << ce::Utf8FromUtf16(c.name);
  EXPECT_TRUE(settings::HoldsMark(u"TGXCOM", DeviceKind::kCard));
  EXPECT_FALSE(settings::HoldsMark(nullptr, DeviceKind::kSerial));
}

// The player's dialog shows a stored "WMM1:" as its first entry; the compact setup shows none.
TEST(Devices, StoredNamesSelectTheirEntryBySubstring) {
  const struct {
    const WCHAR* name;
    int player, compact;
  } cases[] = {{u"COM1:", 0, 0}, {u"COM4:", 3, 3}, {u"xCOM3:", 2, 2}, {u"TGX1:", 4, 4}, {u"SSS1:", 5, 5},
               {u"WMM1:", 0, -1}, {u"COM5:", -1, -1}, {u"MIDI", -1, -1}, {u"", -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(settings::DeviceEntryFor(c.name, SystemMidiEntry::kFirst), c.player) << ce::Utf8FromUtf16(c.name);
    EXPECT_EQ(settings::DeviceEntryFor(c.name, SystemMidiEntry::kNone), c.compact) << ce::Utf8FromUtf16(c.name);
  }
}

}  // namespace

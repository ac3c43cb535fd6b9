// The output devices: which kind a stored "DeviceName" names, and the device list that the
// two settings dialogs offer (stored name, kind, the label each program shows).
#pragma once
#include <ce/types.h>

#include <optional>

namespace settings {

// In the order a name is tested: a name is of the first kind whose mark it holds.
enum class DeviceKind { kSerial, kCard, kSoftwareSynthesizer, kSystemMidi };

struct DeviceFamily {
  DeviceKind kind;
  const WCHAR* mark;  // the part of a name that tells the kind, matched case-sensitively
};
inline constexpr DeviceFamily kDeviceFamilies[] = {{DeviceKind::kSerial, u"COM"},
                                                   {DeviceKind::kCard, u"TGX"},
                                                   {DeviceKind::kSoftwareSynthesizer, u"SSS"},
                                                   {DeviceKind::kSystemMidi, u"WMM"}};

// Whether `name` holds the mark of `kind` anywhere.
bool HoldsMark(LPCWSTR name, DeviceKind kind);
// The first kind whose mark `name` holds; none for a name of no kind.
std::optional<DeviceKind> KindOf(LPCWSTR name);

struct DeviceEntry {
  const WCHAR* storedName;
  DeviceKind kind;
  const WCHAR* label;         // in the player's settings dialog
  const WCHAR* compactLabel;  // in the compact setup
};
inline constexpr DeviceEntry kDeviceList[] = {
    {u"COM1:", DeviceKind::kSerial, u"COM1:シリアルポート1", u"COM1:シリアルポート1"},
    {u"COM2:", DeviceKind::kSerial, u"COM2:シリアルポート2", u"COM2:シリアルポート2"},
    {u"COM3:", DeviceKind::kSerial, u"COM3:シリアルポート3", u"COM3:シリアルポート3"},
    {u"COM4:", DeviceKind::kSerial, u"COM4:シリアルポート4", u"COM4:シリアルポート4"},
    {u"TGX1:", DeviceKind::kCard, u"TGX1:ノルダビアTGX-30", u"TGX1:ノルダビアTGX-30"},
    {u"SSS1:", DeviceKind::kSoftwareSynthesizer, u"ソフトウェアシンセサイザ", u"SSS1:ソフトウェアシンセサイザ"},
};
inline constexpr int kDeviceCount = static_cast<int>(sizeof kDeviceList / sizeof kDeviceList[0]);

// What a stored "WMM1:" (system MIDI, played through "COM1:") selects: the player's dialog
// shows it as the first entry, the compact setup as no entry.
enum class SystemMidiEntry { kFirst, kNone };

// The entry of the device list that a stored name selects: the first entry whose stored
// name occurs in it, "WMM1:" tested first as `systemMidi` says; -1 when none.
int DeviceEntryFor(LPCWSTR storedName, SystemMidiEntry systemMidi);

}  // namespace settings

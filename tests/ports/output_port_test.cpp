/*
 * Checks how OutputPort picks its device from the stored name and the fallback mode, which notices
 * it raises, how it sets up a serial line, and how it writes each message. SetUp deletes the
 * settings key, sends COM1 and COM2 writes to log files named by environment variables, and
 * records every event line in events_ through the observer. Open reads the settings as the players
 * do and passes a null name when none is stored. The table test calls SetUp again for each case,
 * so each case starts with no key, no events and fresh captures.
 */
#include "ports/output_port.h"

#include <ce/platform.h>
#include <gtest/gtest.h>

#include <optional>

#include "players/player_boxes.h"
#include "sandbox.h"
#include "settings/playback_settings.h"
#include "settings/settings_key.h"

namespace {

// The event line expected when the port falls back to COM1:. Its fields are split by tabs: kind,
// title, text.
const std::u16string kWarning = u"messagebox\t警告\t出力先のデバイスが指定されていません。COM1:に出力します。";
// The notice raised when the software synthesizer is chosen; that open fails with
// kSoftwareSynthesizer.
const std::u16string kSynthNote =
    u"messagebox\tｿﾌﾄｼﾝｾｻｲｻﾞについて\tUnderDeveloping...\\n完成までもうしばらくお待ちください";

class OutputPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    events_.clear();
    // With the key gone no device name is stored, so Open passes nullptr unless a test writes one.
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    // The returned path is what ReadCapture reads later; setting the variable to "none" instead
    // makes the port fail to open.
    com1_ = sandbox::CaptureTo("CE_COM1", "com1.log");
    com2_ = sandbox::CaptureTo("CE_COM2", "com2.log");
    ce::SetEventObserver([this](const std::u16string& line) { events_.push_back(line); });
  }
  // Drops the observer so the lambda holding this does not outlive the fixture.
  void TearDown() override { ce::SetEventObserver(nullptr); }

  // Opens the port on the device named by the settings, as the players read it.
  static Expected<void, PortError> Open(OutputPort& port,
                                        OutputPort::Fallback fallback = OutputPort::Fallback::WarnAndUseCom1) {
    const PlaybackSettings stored = ReadPlaybackSettings(false);
    // A name that was read as too long is still marked stored but is empty, so "" is passed rather
    // than nullptr; under UnsetIsCom1 these two inputs end differently.
    return port.OpenPort(stored.deviceNameStored ? stored.deviceName.c_str() : nullptr, players::ShowPortNotice,
                         fallback);
  }

  std::string com1_;
  std::string com2_;
  std::vector<std::u16string> events_;
};

TEST_F(OutputPortTest, DeviceIsChosenByTheSetting) {
  const struct {
    std::optional<std::u16string> setting;
    OutputPort::Fallback fallback;
    std::optional<PortErrc> reason;  // none: open
    std::u16string name;
    std::vector<std::u16string> events;
  } cases[] = {
      {u"COM2:", OutputPort::Fallback::WarnAndUseCom1, std::nullopt, u"COM2:", {}},
      {u"WMM1:", OutputPort::Fallback::WarnAndUseCom1, std::nullopt, u"COM1:", {kWarning}},
      {std::nullopt, OutputPort::Fallback::WarnAndUseCom1, std::nullopt, u"COM1:", {kWarning}},
      {u"", OutputPort::Fallback::WarnAndUseCom1, std::nullopt, u"COM1:", {kWarning}},
      {u"COM2:x", OutputPort::Fallback::WarnAndUseCom1, std::nullopt, u"COM1:", {kWarning}},  // too long to read
      {u"SSS1:", OutputPort::Fallback::WarnAndUseCom1, PortErrc::kSoftwareSynthesizer, u"SSS1:", {kSynthNote}},
      {u"TGX1:", OutputPort::Fallback::WarnAndUseCom1, PortErrc::kNoDevice, u"TGX1:", {}},  // no tonecard.so beside the test
      // The compact player: nothing stored plays through COM1: quietly; a stored name of no
      // known kind fails.
      {u"WMM1:", OutputPort::Fallback::UnsetIsCom1, PortErrc::kNoDevice, u"WMM1:", {}},
      {std::nullopt, OutputPort::Fallback::UnsetIsCom1, std::nullopt, u"COM1:", {}},
      {u"", OutputPort::Fallback::UnsetIsCom1, PortErrc::kNoDevice, u"", {}},
      {u"COM2:x", OutputPort::Fallback::UnsetIsCom1, PortErrc::kNoDevice, u"", {}},
  };
  // SetUp is rerun so that a name or event from the previous case cannot leak into this one.
  for (const auto& c : cases) {
    SetUp();
    // A nullopt setting leaves the value unwritten, which is the case of a key holding no name.
    if (c.setting) SettingsKey().WriteString(settings::kDeviceName, c.setting->c_str());
    OutputPort port;
    const Expected<void, PortError> opened = Open(port, c.fallback);
    // Success maps to nullopt, so a single comparison checks both the outcome and the reason.
    EXPECT_EQ(opened ? std::nullopt : std::optional(opened.error().reason), c.reason) << ce::Utf8FromUtf16(c.name);
    EXPECT_EQ(port.IsOpen(), !c.reason);
    // The name stays set even after a failed open; for example, "TGX1:" fails yet reports "TGX1:".
    EXPECT_EQ(std::u16string(port.DeviceName()), c.name);
    EXPECT_EQ(events_, c.events) << ce::Utf8FromUtf16(c.name);
  }
}

TEST_F(OutputPortTest, WarningComesFirstWhenCom1DoesNotOpenEither) {
  // Makes COM1: unopenable, so the fallback itself fails after the warning has been raised.
  setenv("CE_COM1", "none", 1);
  OutputPort port;
  const Expected<void, PortError> failed = Open(port);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().reason, PortErrc::kNoDevice);
  EXPECT_EQ(failed.error().code, static_cast<DWORD>(ERROR_DEVICE_NOT_AVAILABLE));
  EXPECT_EQ(events_, std::vector<std::u16string>{kWarning});
}

TEST_F(OutputPortTest, SerialPortIsSetForAToneGenerator) {
  SettingsKey().WriteString(settings::kDeviceName, u"COM2:");
  OutputPort port;
  ASSERT_TRUE(Open(port));
  DCB dcb = {};
  ASSERT_TRUE(GetCommState(port.Handle(), &dcb));
  // 28 is sizeof(DCB), which GetCommState fills in.
  EXPECT_EQ(dcb.DCBlength, 28u);
  EXPECT_EQ(dcb.BaudRate, 38400u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fOutxCtsFlow | dcb.fOutxDsrFlow | dcb.fOutX | dcb.fInX, 0u);
  EXPECT_EQ(dcb.fBinary, 1u);
  COMMTIMEOUTS timeouts = {};
  ASSERT_TRUE(GetCommTimeouts(port.Handle(), &timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, MAXDWORD);
  EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);
}

// The byte count follows the status byte. 0xC3 (program change) and 0xD0 (channel pressure) carry
// one data byte, so "D0 40 7F" goes out as "D0 40"; 0x90 and 0xE1 send three.
TEST_F(OutputPortTest, EachMessageIsOneWriteOfItsLength) {
  SettingsKey().WriteString(settings::kDeviceName, u"COM2:");
  OutputPort port;
  ASSERT_TRUE(Open(port));
  port.SendShortMessage(0xC3, 0x05);
  port.SendShortMessage(0xD0, 0x40, 0x7F);
  port.SendShortMessage(0x90, 0x3C, 0x64);
  port.SendShortMessage(0xE1, 0x00, 0x40);
  const BYTE sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  // A system exclusive message goes out whole, as one write.
  port.SendMessageBytes({sysex, sizeof sysex});
  port.ClosePort();
  // Sent after ClosePort; the expected capture shows no write for it.
  port.SendShortMessage(0x90, 0x3C, 0x64);
  port.ClosePort();

  std::vector<std::string> lines;
  // Each capture entry is one write, with its bytes as hex.
  for (const auto& w : sandbox::ReadCapture(com2_)) lines.push_back(w.hex);
  EXPECT_EQ(lines, (std::vector<std::string>{"C3 05", "D0 40", "90 3C 64", "E1 00 40", "F0 7E 7F 09 01 F7"}));
}

}  // namespace

// The sound module's reading of a serial line: how bytes, split into writes at any point,
// become messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../platform/synth/midi_stream.h"

namespace ce::synth {
namespace {

// Each byte becomes a space and two uppercase hex digits, so {0x90, 0x3C} gives " 90 3C"; callers
// either add a prefix before the leading space or drop it with substr(1); pair has room for the
// space, two digits and the terminator.
std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, " %02X", byte);
    text += pair;
  }
  return text;
}

// Writes each message as one line: "90 3C 64", "F0 7E 7F 09 01" (the body), "RT F8".
class Recorder : public MidiSink {
 public:
  void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
    // Program change (C0) and channel pressure (D0) carry one data byte, so only status and d1 are
    // shown; for example status 0xC5 gives kind 0xC0 and a line such as "C5 05", and d2 is not
    // printed.
    const uint8_t kind = status & 0xF0;
    const bool oneByte = kind == 0xC0 || kind == 0xD0;
    const uint8_t bytes[] = {status, d1, d2};
    lines.push_back(Hex({bytes, oneByte ? 2u : 3u}).substr(1));
  }
  // The body comes without its F0 and F7, so the "F0" prefix is added here and the closing F7
  // never appears in a line.
  void SystemExclusive(std::span<const uint8_t> body) override { lines.push_back("F0" + Hex(body)); }
  void RealTime(uint8_t byte) override { lines.push_back("RT" + Hex({&byte, 1})); }

  std::vector<std::string> lines;
};

// The writes go in order into one parser; messages holds the lines the Recorder must end up with,
// in order.
struct StreamCase {
  const char* name;
  std::vector<std::vector<uint8_t>> writes;
  std::vector<std::string> messages;
};

TEST(SynthStream, WritesSplitAnywhereGiveWholeMessages) {
  // In the first case the status 90 arrives in one write and its last data byte in the next; 3E 64
  // and 40 00 then reuse 90, and C0 takes one data byte each, so 05 and 06 give two messages;
  // after F7 or a system common byte, data bytes have no status and produce nothing.
  const StreamCase cases[] = {
      {"running status across writes",
       {{0x90, 0x3C}, {0x64, 0x3E}, {0x64}, {0x40, 0x00, 0xC0, 0x05, 0x06}},
       {"90 3C 64", "90 3E 64", "90 40 00", "C0 05", "C0 06"}},
      {"real-time bytes inside a message keep running status",
       {{0x90, 0xF8, 0x3C, 0xFE, 0x64}, {0xFA, 0x3E, 0x50}},
       {"RT F8", "RT FE", "90 3C 64", "RT FA", "90 3E 50"}},
      {"data bytes before any status are ignored",
       {{0x3C, 0x64}, {0x40, 0xB0, 0x07, 0x64}},
       {"B0 07 64"}},
      {"system exclusive split, with a real-time byte inside",
       {{0xF0, 0x7E, 0x7F}, {0xF8, 0x09}, {0x01, 0xF7}},
       {"RT F8", "F0 7E 7F 09 01"}},
      {"a status byte drops an unfinished system exclusive",
       {{0xF0, 0x7E, 0x7F, 0x90, 0x3C, 0x64}},
       {"90 3C 64"}},
      {"system exclusive ends running status",
       {{0x90, 0x3C, 0x64, 0xF0, 0x01, 0xF7, 0x3C, 0x64}},
       {"90 3C 64", "F0 01"}},
      {"system common data is passed over and ends running status",
       {{0x90, 0x3C, 0x64, 0xF2, 0x10}, {0x20, 0x3C, 0x64, 0xF1, 0x05, 0xF6, 0x3C, 0x64}},
       {"90 3C 64"}},
      {"a stray F7 is ignored",
       {{0xF7, 0xE0, 0x00, 0x40, 0xF7, 0xD3, 0x7F}},
       {"E0 00 40", "D3 7F"}},
      {"a message cut off by a new status is dropped",
       {{0xB0, 0x07, 0x90, 0x3C, 0x64}},
       {"90 3C 64"}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh parser and recorder per case, so neither running status nor a half-read message
    // carries over from the previous case.
    MidiStreamParser parser;
    Recorder recorder;
    for (const auto& write : c.writes) parser.Feed(write, recorder);
    EXPECT_EQ(recorder.lines, c.messages);
  }
}

TEST(SynthStream, OversizeSystemExclusiveIsDroppedWhole) {
  // Builds F0, then bodyBytes copies of fill, then F7.
  const auto sysEx = [](size_t bodyBytes, uint8_t fill) {
    std::vector<uint8_t> message(bodyBytes + 2, fill);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
  };
  MidiStreamParser parser;
  Recorder recorder;
  // One byte over the limit: nothing from this message may be reported, and the parser must still
  // read the messages that follow.
  parser.Feed(sysEx(MidiStreamParser::kMaxSysExBody + 1, 0x11), recorder);
  parser.Feed(sysEx(MidiStreamParser::kMaxSysExBody, 0x22), recorder);
  const uint8_t masterVolume[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x20, 0xF7};
  parser.Feed(masterVolume, recorder);

  ASSERT_EQ(recorder.lines.size(), 2u);  // the longest body that fits, then the next message
  EXPECT_EQ(recorder.lines[0].substr(0, 8), "F0 22 22");
  // "F0" is two characters and each body byte adds three (" XX"), so a full body gives 2 + 3 *
  // kMaxSysExBody characters.
  EXPECT_EQ(recorder.lines[0].size(), 2 + 3 * MidiStreamParser::kMaxSysExBody);
  EXPECT_EQ(recorder.lines[1], "F0 7F 7F 04 01 00 20");
}

}  // namespace
}  // namespace ce::synth

#include "cards/card_model.h"

namespace ce::cards {
namespace {

constexpr DWORD kData = 0;
constexpr DWORD kCommandStatus = 1;
constexpr BYTE kBusyBit = 0x40;
constexpr BYTE kReset = 0xFF;
constexpr BYTE kPassThrough = 0x3F;
constexpr BYTE kAcknowledge = 0xFE;
// The time one byte takes on a MIDI line (10 bits at 31,250 bit/s).
constexpr auto kByteTime = std::chrono::microseconds(320);
// A long stream would grow the log without bound; tests look at short ones.
constexpr size_t kMaxAccesses = size_t{1} << 16;

}  // namespace

CardModel::CardModel(std::vector<PARSED_CFTABLE> table, std::unique_ptr<Endpoint> output)
    : table_(std::move(table)), output_(std::move(output)) {}

// Control registers only hold the card's settings: their writes are recorded, no more.
bool CardModel::Write(DWORD reg, BYTE value) {
  Record(true, reg, value);
  if (reg == kCommandStatus) return Command(value);
  if (reg == kData && passThrough_) Play(value);
  return false;
}

// A MIDI byte goes out on the line, unless the card is still sending the one before.
void CardModel::Play(BYTE value) {
  if (Busy()) {
    ++overruns_;
    return;
  }
  if (output_) output_->Write(&value, 1);
  busyUntil_ = Clock::now() + kByteTime;
}

BYTE CardModel::Read(DWORD reg) {
  BYTE value = 0xFF;  // registers that do not answer float high
  if (reg == kData) {
    value = reply_;
    reply_ = 0;
  } else if (reg == kCommandStatus) {
    value = static_cast<BYTE>((Busy() ? kBusyBit : 0) | forcedStatus_);
  }
  Record(false, reg, value);
  return value;
}

void CardModel::PowerOff() {
  passThrough_ = false;
  reply_ = 0;
  busyUntil_ = {};
}

// Answers whether the command raised the interrupt. Unknown commands are ignored, and in
// pass-through only a reset is still a command.
bool CardModel::Command(BYTE command) {
  if (command != kReset && (passThrough_ || command != kPassThrough)) return false;
  if (ignored_.contains(command)) return false;
  passThrough_ = command == kPassThrough;
  busyUntil_ = {};
  reply_ = kAcknowledge;
  return true;
}

void CardModel::Record(bool write, DWORD reg, BYTE value) {
  const card::Access access{write, static_cast<BYTE>(reg), value};
  if (!write && !accesses_.empty() && accesses_.back() == access) return;
  if (accesses_.size() < kMaxAccesses) accesses_.push_back(access);
}

}  // namespace ce::cards

// The sound card in the simulated socket: its configuration table, its registers and
// commands, and its MIDI output. Not thread-safe: card services guard it.
#pragma once
#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "ce/cardservices.h"
#include "ce/devices.h"

namespace ce::cards {

class CardModel {
 public:
  CardModel(std::vector<PARSED_CFTABLE> table, std::unique_ptr<Endpoint> output);

  const std::vector<PARSED_CFTABLE>& Table() const { return table_; }
  // A register access by register number; a write answers whether it raised the interrupt.
  bool Write(DWORD reg, BYTE value);
  BYTE Read(DWORD reg);
  // The card loses its configuration and power: back to the state after a reset.
  void PowerOff();

  void IgnoreCommand(BYTE command) { ignored_.insert(command); }
  void ForceStatusBits(BYTE bits) { forcedStatus_ = bits; }
  const std::vector<card::Access>& Accesses() const { return accesses_; }
  void ClearAccesses() { accesses_.clear(); }
  bool PassThrough() const { return passThrough_; }
  int Overruns() const { return overruns_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool Busy() const { return Clock::now() < busyUntil_; }
  bool Command(BYTE command);
  void Play(BYTE value);
  void Record(bool write, DWORD reg, BYTE value);

  std::vector<PARSED_CFTABLE> table_;
  std::unique_ptr<Endpoint> output_;
  bool passThrough_ = false;
  BYTE reply_ = 0;
  Clock::time_point busyUntil_{};
  std::set<BYTE> ignored_;
  BYTE forcedStatus_ = 0;
  int overruns_ = 0;
  std::vector<card::Access> accesses_;
};

}  // namespace ce::cards

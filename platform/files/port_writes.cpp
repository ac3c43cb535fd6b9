/*
 * Per-port write counters kept as atomics and indexed directly by port number, so the device layer
 * and the scripts use them from any thread without a lock.
 */
#include "files/port_writes.h"

#include <array>
#include <atomic>

namespace ce::files {
namespace {

std::array<std::atomic<DWORD>, 5> writes{};  // by port number; 0 unused

bool Counted(int port) { return port >= 1 && port <= 4; }

}  // namespace

void CountPortWrite(int port) {
  if (Counted(port)) writes[static_cast<size_t>(port)].fetch_add(1);
}

DWORD PortWrites(int port) { return Counted(port) ? writes[static_cast<size_t>(port)].load() : 0; }

}  // namespace ce::files

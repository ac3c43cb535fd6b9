/*
 * Draws from one shared Mersenne Twister, seeded once from random_device; a mutex serializes the
 * calls.
 */
#include <mutex>
#include <random>

#include "ce/text.h"

DWORD Random() {
  static std::mutex lock;
  static std::mt19937 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937(seed);
  }();
  std::lock_guard guard(lock);
  return static_cast<DWORD>(engine());
}

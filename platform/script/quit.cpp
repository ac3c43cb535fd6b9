// What must be written out before a script's quit ends the program at once.
#include <functional>
#include <mutex>
#include <vector>

#include "script/script.h"

namespace ce::script {
namespace {

std::mutex& FlushLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::vector<std::function<void()>>& Flushes() {
  static auto* flushes = new std::vector<std::function<void()>>;
  return *flushes;
}

}  // namespace

void RunQuitFlushes() {
  std::vector<std::function<void()>> flushes;
  {
    std::lock_guard lock(FlushLock());
    flushes = Flushes();
  }
  for (auto flush = flushes.rbegin(); flush != flushes.rend(); ++flush) (*flush)();
}

}  // namespace ce::script

void ce::AtQuit(std::function<void()> flush) {
  if (!flush) return;
  std::lock_guard lock(ce::script::FlushLock());
  ce::script::Flushes().push_back(std::move(flush));
}

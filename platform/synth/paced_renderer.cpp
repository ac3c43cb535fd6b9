#include "synth/paced_renderer.h"

#include <algorithm>
#include <chrono>

#include "synth/stream_clock.h"

namespace ce::synth {
namespace {

// 128 frames, about 3 ms, so a write is heard within a few milliseconds.
constexpr int kBlock = 128;

}  // namespace

PacedRenderer::PacedRenderer(SoundModule& module, Sink sink)
    : module_(module), sink_(std::move(sink)), thread_([this] { Run(); }) {}

PacedRenderer::~PacedRenderer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Renders every frame whose time has come since the start, then sleeps for about a block.
// The frames rendered stand for moments already past, so every message they hold has been
// written.
void PacedRenderer::Run() {
  using Clock = SoundModule::Clock;
  constexpr int kRate = SoundModule::kSampleRate;
  const Clock::time_point start = Clock::now();
  const Clock::time_point firstWrite = start - FramesTime(kLatencyFrames, kRate);
  const auto blockTime = FramesTime(kBlock, kRate);
  int16_t samples[kBlock * 2];
  int64_t rendered = 0;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const int64_t due = elapsed.count() * kRate / 1'000'000;
    lock.unlock();
    while (rendered < due) {
      const int block = static_cast<int>(std::min<int64_t>(due - rendered, kBlock));
      module_.Render(samples, block, firstWrite + FramesTime(rendered, kRate));
      sink_(samples, block);
      rendered += block;
    }
    lock.lock();
    wake_.wait_for(lock, blockTime, [this] { return stopping_; });
  }
}

}  // namespace ce::synth

// Renders a sound module as time passes, on a thread of its own, and hands each block to a
// sink: the frame for the moment t holds what was written at t less the latency, to
// FluidSynth's block. A late wake-up is caught up at once, so the sound keeps pace with the
// clock.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "sound_module.h"

namespace ce::synth {

class PacedRenderer {
 public:
  // Receives `frames` frames of interleaved left/right samples.
  using Sink = std::function<void(const int16_t* samples, int frames)>;
  // From a write to its frame.
  static constexpr int kLatencyFrames = 128;

  // Starts rendering at once; the sink is called on the renderer's thread.
  PacedRenderer(SoundModule& module, Sink sink);
  // Stops the thread; the module is free for another renderer once this returns.
  ~PacedRenderer();
  PacedRenderer(const PacedRenderer&) = delete;
  PacedRenderer& operator=(const PacedRenderer&) = delete;

 private:
  void Run();

  SoundModule& module_;
  Sink sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts once the rest is made
};

}  // namespace ce::synth

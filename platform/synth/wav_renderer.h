// Renders the sound module into a WAV file (16-bit stereo PCM, 44.1 kHz). The header is
// brought up to date after every block, so the file is a valid WAV while it grows.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sound_module.h"

namespace ce::synth {

class WavRenderer {
 public:
  // Creates or empties the file; null when it cannot be written.
  static std::unique_ptr<WavRenderer> Create(std::shared_ptr<SoundModule> module, const std::string& path);
  // Stops the real-time thread and closes the file.
  ~WavRenderer();
  WavRenderer(const WavRenderer&) = delete;
  WavRenderer& operator=(const WavRenderer&) = delete;

  // From a write to its place in the file when rendering in real time.
  static constexpr int kLatencyFrames = 128;

  // Renders the next frames into the file, every message written so far sounding at the
  // first of them; called by one thread at a time.
  void Render(int frames);
  // Starts a thread that renders as time passes: the file's frame for the moment t holds
  // what was written at t less the latency, to FluidSynth's block.
  void RunInRealTime();

 private:
  WavRenderer(std::shared_ptr<SoundModule> module, int fd);
  void RenderLoop();
  void Render(int frames, SoundModule::Clock::time_point firstFrame);
  void WriteAt(uint64_t offset, const void* bytes, size_t count);
  void WriteHeader();

  std::shared_ptr<SoundModule> module_;
  int fd_;
  uint32_t dataBytes_ = 0;
  bool full_ = false;  // the format's 4 GiB limit, or a failed write, ends the file
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace ce::synth

// Plays the sound module through the host's audio system. The stream pulls the samples; each
// request is rendered in pieces so that every message sounds a fixed latency after it was
// written, to FluidSynth's block.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "sound_module.h"
#include "stream_clock.h"

namespace ce::synth {

class HostAudio {
 public:
  // From a write to its sound, besides the host's own buffering.
  static constexpr auto kLatency = std::chrono::milliseconds(25);

  // Starts the first audio system that opens: PulseAudio, ALSA, then SDL, and waits (a second
  // at most) for the stream's first request, so that the first messages written keep their
  // spacing. Null when none opens; failing systems print nothing.
  static std::unique_ptr<HostAudio> Start(SoundModule& module);
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

 private:
  explicit HostAudio(SoundModule& module) : module_(module), clock_(SoundModule::kSampleRate, kLatency) {}
  static int Pull(void* self, int frames, int effects, float* effectBuffers[], int outputs, float* out[]);
  void WaitForFirstRequest();

  SoundModule& module_;
  StreamClock clock_;  // only the stream's thread uses it
  fluid_audio_driver_t* driver_ = nullptr;
  bool sdl_ = false;  // holds SDL's audio subsystem open
  std::mutex mutex_;
  std::condition_variable requested_;
  bool started_ = false;
};

}  // namespace ce::synth

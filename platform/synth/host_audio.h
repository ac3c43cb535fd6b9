// Plays the sound module through the host's audio system, by SDL's audio device: its thread
// asks for samples, and each request is rendered in pieces so that every message sounds a
// fixed latency after it was written, to FluidSynth's block.
#pragma once
#include <SDL.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "sound_module.h"
#include "stream_clock.h"

namespace ce::synth {

class HostAudio {
 public:
  // How long before the earliest request for a frame its messages are written: room for the
  // requests' own unevenness. A write sounds this much, and the host's buffering, later.
  static constexpr auto kMargin = std::chrono::milliseconds(10);

  // Opens the host's default audio output (SDL_AUDIODRIVER chooses the system) and waits, a
  // second and a half at most, until the stream asks steadily and its clock is set, so that
  // the first messages written keep their spacing. Null when no output opens; failing systems
  // print nothing.
  static std::unique_ptr<HostAudio> Start(SoundModule& module);
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

 private:
  explicit HostAudio(SoundModule& module) : module_(module), clock_(SoundModule::kSampleRate, kMargin) {}
  static void Pull(void* self, Uint8* stream, int bytes);
  void WaitUntilSettled();

  SoundModule& module_;
  StreamClock clock_;    // only the stream's thread uses it
  bool raised_ = false;  // the stream's thread has asked for real-time priority
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::condition_variable settled_;
  bool isSettled_ = false;
};

}  // namespace ce::synth

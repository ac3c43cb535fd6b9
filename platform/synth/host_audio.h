// Plays the sound module through the host's audio system.
#pragma once
#include <memory>

#include "sound_module.h"

namespace ce::synth {

class HostAudio {
 public:
  // Starts the first audio system that opens: PulseAudio, ALSA, then SDL. Null when none does;
  // failing systems print nothing.
  static std::unique_ptr<HostAudio> Start(SoundModule& module);
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

 private:
  HostAudio(fluid_audio_driver_t* driver, bool sdl) : driver_(driver), sdl_(sdl) {}

  fluid_audio_driver_t* driver_;
  bool sdl_;  // holds SDL's audio subsystem open
};

}  // namespace ce::synth

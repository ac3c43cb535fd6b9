#include "synth/host_audio.h"

#include <alsa/asoundlib.h>
#include <SDL.h>

#include <string_view>

namespace ce::synth {
namespace {

// Two periods of 256 frames keep the delay from a write to sound near 12 ms.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 2;

// ALSA reports a missing card on the console; library code stays quiet.
void SilenceAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<HostAudio> HostAudio::Start(SoundModule& module) {
  snd_lib_error_set_handler(SilenceAlsa);
  fluid_settings_t* settings = module.settings();
  fluid_settings_setint(settings, "audio.period-size", kPeriodFrames);
  fluid_settings_setint(settings, "audio.periods", kPeriods);
  fluid_settings_setstr(settings, "audio.sample-format", "16bits");
  for (const char* system : {"pulseaudio", "alsa", "sdl2"}) {
    // FluidSynth's SDL driver needs the application to hold SDL's audio subsystem.
    const bool sdl = std::string_view(system) == "sdl2";
    if (sdl && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
    fluid_settings_setstr(settings, "audio.driver", system);
    if (fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, module.synth())) {
      return std::unique_ptr<HostAudio>(new HostAudio(driver, sdl));
    }
    if (sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return nullptr;
}

HostAudio::~HostAudio() {
  delete_fluid_audio_driver(driver_);
  if (sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace ce::synth

#include "synth/host_audio.h"

#include <alsa/asoundlib.h>
#include <SDL.h>

#include <string_view>

namespace ce::synth {
namespace {

// Two periods of 256 frames: the stream asks for 5.8 ms at a time and holds about 12 ms.
constexpr int kPeriodFrames = 256;
constexpr int kPeriods = 2;
constexpr auto kMostStartWait = std::chrono::seconds(1);

// ALSA reports a missing card on the console; library code stays quiet.
void SilenceAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::unique_ptr<HostAudio> HostAudio::Start(SoundModule& module) {
  snd_lib_error_set_handler(SilenceAlsa);
  fluid_settings_t* settings = module.settings();
  fluid_settings_setint(settings, "audio.period-size", kPeriodFrames);
  fluid_settings_setint(settings, "audio.periods", kPeriods);
  std::unique_ptr<HostAudio> audio(new HostAudio(module));
  for (const char* system : {"pulseaudio", "alsa", "sdl2"}) {
    // FluidSynth's SDL driver needs the application to hold SDL's audio subsystem.
    audio->sdl_ = std::string_view(system) == "sdl2";
    if (audio->sdl_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
    fluid_settings_setstr(settings, "audio.driver", system);
    audio->driver_ = new_fluid_audio_driver2(settings, Pull, audio.get());
    if (audio->driver_) {
      audio->WaitForFirstRequest();
      return audio;
    }
    if (audio->sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  audio->sdl_ = false;
  return nullptr;
}

HostAudio::~HostAudio() {
  if (driver_) delete_fluid_audio_driver(driver_);
  if (sdl_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void HostAudio::WaitForFirstRequest() {
  std::unique_lock lock(mutex_);
  requested_.wait_for(lock, kMostStartWait, [this] { return started_; });
}

// Runs on the stream's thread. The buffers come zeroed; a stream without two of them is left
// silent.
int HostAudio::Pull(void* self, int frames, int, float*[], int outputs, float* out[]) {
  auto& audio = *static_cast<HostAudio*>(self);
  const auto now = SoundModule::Clock::now();
  if (outputs >= 2 && frames > 0) audio.module_.Render(out[0], out[1], frames, audio.clock_.Next(now, frames));
  std::lock_guard lock(audio.mutex_);
  if (!audio.started_) {
    audio.started_ = true;
    audio.requested_.notify_all();
  }
  return FLUID_OK;
}

}  // namespace ce::synth

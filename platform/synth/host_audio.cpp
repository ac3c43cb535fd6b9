#include "synth/host_audio.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

namespace ce::synth {
namespace {

// The stream asks for 2048 frames (46 ms) at a time: deep enough to ride out a busy machine.
constexpr int kRequestFrames = 2048;
constexpr int kBytesPerFrame = 4;  // two channels of 16 bits
constexpr auto kMostStartWait = std::chrono::milliseconds(1500);
constexpr int kRealTimePriority = 20;

// ALSA reports a missing card on the console; library code stays quiet.
void SilenceAlsa(const char*, int, const char*, int, const char*, ...) {}

// The audio thread takes real-time priority where the system grants it, so that a busy
// machine does not starve the stream; elsewhere it keeps the priority it has.
void RaiseAudioThread() {
  sched_param param{};
  param.sched_priority = kRealTimePriority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

std::unique_ptr<HostAudio> HostAudio::Start(SoundModule& module) {
  snd_lib_error_set_handler(SilenceAlsa);
  // SDL's audio brings up its event subsystem, which would otherwise take over SIGINT and
  // SIGTERM and turn them into events nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  std::unique_ptr<HostAudio> audio(new HostAudio(module));
  SDL_AudioSpec wanted{};
  wanted.freq = SoundModule::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kRequestFrames;
  wanted.callback = Pull;
  wanted.userdata = audio.get();
  SDL_AudioSpec obtained{};
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to the device's format
  if (audio->device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(audio->device_, 0);
  audio->WaitUntilSettled();
  return audio;
}

HostAudio::~HostAudio() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void HostAudio::WaitUntilSettled() {
  std::unique_lock lock(mutex_);
  settled_.wait_for(lock, kMostStartWait, [this] { return isSettled_; });
}

// Runs on SDL's audio thread.
void HostAudio::Pull(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<HostAudio*>(self);
  if (!audio.raised_) {
    RaiseAudioThread();
    audio.raised_ = true;
  }
  const auto now = SoundModule::Clock::now();
  const int frames = bytes / kBytesPerFrame;
  audio.module_.Render(reinterpret_cast<int16_t*>(stream), frames, audio.clock_.Next(now, frames));
  if (audio.clock_.settled() && !audio.isSettled_) {
    std::lock_guard lock(audio.mutex_);
    audio.isSettled_ = true;
    audio.settled_.notify_all();
  }
}

}  // namespace ce::synth

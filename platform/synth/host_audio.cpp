#include "synth/host_audio.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <cstring>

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

std::unique_ptr<HostAudio> HostAudio::Start() {
  snd_lib_error_set_handler(SilenceAlsa);
  std::unique_ptr<HostAudio> audio(new HostAudio());
  const bool opened = audio->Open(nullptr);
  // SDL keeps an error text for each thread that calls it and frees it only on its own
  // threads; the caller's goes now.
  SDL_TLSCleanup();
  if (!opened) return nullptr;
  audio->driver_ = SDL_GetCurrentAudioDriver();
  audio->WaitUntilAsked();
  audio->watcher_ = std::thread([watched = audio.get()] { watched->Watch(); });
  return audio;
}

HostAudio::~HostAudio() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  silent_.reset();
  if (device_ != 0) Close();
}

// Only the audio part of SDL starts, without its event subsystem, which would take over
// SIGINT and SIGTERM and whose start-up is not safe beside the screen's thread.
bool HostAudio::Open(const char* driver) {
  if (SDL_AudioInit(driver) != 0) return false;
  clock_ = StreamClock(SoundModule::kSampleRate, kMargin);
  raised_ = false;
  {
    std::lock_guard lock(mutex_);
    asked_ = false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = SoundModule::kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kRequestFrames;
  wanted.callback = Pull;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to the device's format
  if (device_ == 0) {
    SDL_AudioQuit();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void HostAudio::Close() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_AudioQuit();
}

void HostAudio::WaitUntilAsked() {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kMostStartWait, [this] { return asked_; });
}

void HostAudio::Watch() {
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, kWatchPeriod, [this] { return stopping_; })) {
    lock.unlock();
    if (device_ == 0) {
      Reopen();
    } else if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
      Close();
      PlaySilently();
    }
    lock.lock();
  }
  SDL_TLSCleanup();
}

// The silent renderer stops only while an opening is tried, so the module's messages keep
// being played while the server is away.
void HostAudio::Reopen() {
  silent_.reset();
  if (!Open(driver_.c_str())) PlaySilently();
}

void HostAudio::PlaySilently() {
  if (SoundModule* module = module_) silent_ = std::make_unique<PacedRenderer>(*module, [](const int16_t*, int) {});
}

// Runs on SDL's audio thread.
void HostAudio::Pull(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<HostAudio*>(self);
  const bool first = !audio.raised_;
  if (first) {
    RaiseAudioThread();
    audio.raised_ = true;
  }
  const auto now = SoundModule::Clock::now();
  const int frames = bytes / kBytesPerFrame;
  const auto firstFrame = audio.clock_.Next(now, frames);
  if (SoundModule* module = audio.module_) {
    module->Render(reinterpret_cast<int16_t*>(stream), frames, firstFrame);
  } else {
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
  if (first) {
    std::lock_guard lock(audio.mutex_);
    audio.asked_ = true;
    audio.changed_.notify_all();
  }
}

}  // namespace ce::synth

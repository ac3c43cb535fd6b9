#include "synth/synth_endpoint.h"

#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/environment.h"
#include "synth/host_audio.h"
#include "synth/midi_stream.h"
#include "synth/sound_module.h"
#include "synth/wav_renderer.h"

namespace ce::synth {
namespace {

class SynthEndpoint final : public Endpoint {
 public:
  explicit SynthEndpoint(std::shared_ptr<SoundModule> module) : module_(std::move(module)) {}

  size_t Write(const uint8_t* bytes, size_t count) override {
    if (!bytes) return 0;
    std::lock_guard lock(mutex_);
    parser_.Feed({bytes, count}, module_->input());
    return count;
  }

 private:
  std::shared_ptr<SoundModule> module_;
  std::mutex mutex_;  // one write's bytes go through the parser together
  MidiStreamParser parser_;
};

// A synthesizer and the place it sounds. The module is declared first so that it outlives
// the output that pulls samples from it.
struct Output {
  std::shared_ptr<SoundModule> module;
  std::unique_ptr<HostAudio> audio;
  std::unique_ptr<WavRenderer> wav;
};

class Outputs {
 public:
  ~Outputs() {
    for (std::thread& preparer : preparers_) preparer.join();
  }

  // The module sounding to wavPath (host audio when empty), made on first use. Without host
  // audio the sound goes to the state folder's synth.wav, which leaves out long silences, and
  // standard error says so once.
  std::shared_ptr<SoundModule> ModuleFor(std::string wavPath) {
    std::lock_guard lock(mutex_);
    if (wavPath.empty() && noHostAudio_) wavPath = DefaultWavPath();
    if (const auto found = outputs_.find(wavPath); found != outputs_.end()) return found->second.module;

    // The host stream opens and settles while the soundfont loads: both take a while.
    std::future<std::unique_ptr<HostAudio>> starting;
    if (wavPath.empty()) starting = std::async(std::launch::async, HostAudio::Start);
    Output output{std::shared_ptr<SoundModule>(SoundModule::Create(FindSoundFont())), nullptr, nullptr};
    if (starting.valid()) output.audio = starting.get();
    if (!output.module) return nullptr;
    bool fallback = false;
    if (wavPath.empty()) {
      if (output.audio) output.audio->Play(*output.module);
      noHostAudio_ = fallback = !output.audio;
      if (noHostAudio_) wavPath = DefaultWavPath();
      if (const auto found = outputs_.find(wavPath); found != outputs_.end()) return found->second.module;
    }
    if (!output.audio) {
      using Silence = WavRenderer::Silence;
      output.wav = WavRenderer::Create(output.module, wavPath, fallback ? Silence::kCapped : Silence::kKept);
      if (!output.wav) return nullptr;
      if (fallback) std::fprintf(stderr, "no sound server; writing the sound to %s\n", wavPath.c_str());
      output.wav->RunInRealTime();
    }
    return outputs_.emplace(wavPath, std::move(output)).first->second.module;
  }

  // Makes the module on a thread of its own; ModuleFor waits for it meanwhile.
  void Prepare(std::string wavPath) {
    std::lock_guard lock(preparersMutex_);
    preparers_.emplace_back([this, wavPath = std::move(wavPath)] { ModuleFor(wavPath); });
  }

 private:
  static std::string DefaultWavPath() { return StateFolder() + "/synth.wav"; }

  std::mutex mutex_;
  bool noHostAudio_ = false;
  std::map<std::string, Output> outputs_;  // by WAV path; "" is host audio
  std::mutex preparersMutex_;
  std::vector<std::thread> preparers_;
};

Outputs& TheOutputs() {
  static Outputs outputs;
  return outputs;
}

}  // namespace

std::unique_ptr<Endpoint> OpenSynthEndpoint(std::string_view wavPath) {
  return OpenSynthEndpoint(TheOutputs().ModuleFor(std::string(wavPath)));
}

void PrepareSynthEndpoint(std::string_view wavPath) { TheOutputs().Prepare(std::string(wavPath)); }

std::unique_ptr<Endpoint> OpenSynthEndpoint(std::shared_ptr<SoundModule> module) {
  if (!module) return nullptr;
  return std::make_unique<SynthEndpoint>(std::move(module));
}

}  // namespace ce::synth

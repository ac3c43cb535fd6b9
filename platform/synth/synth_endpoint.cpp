#include "synth/synth_endpoint.h"

#include <map>
#include <mutex>
#include <string>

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
  // The module sounding to wavPath (host audio when empty), made on first use.
  std::shared_ptr<SoundModule> ModuleFor(std::string wavPath) {
    std::lock_guard lock(mutex_);
    if (wavPath.empty() && noHostAudio_) wavPath = DefaultWavPath();
    if (const auto found = outputs_.find(wavPath); found != outputs_.end()) return found->second.module;

    Output output{std::shared_ptr<SoundModule>(SoundModule::Create(FindSoundFont())), nullptr, nullptr};
    if (!output.module) return nullptr;
    if (wavPath.empty()) {
      output.audio = HostAudio::Start(*output.module);
      noHostAudio_ = !output.audio;
      if (noHostAudio_) wavPath = DefaultWavPath();
      if (const auto found = outputs_.find(wavPath); found != outputs_.end()) return found->second.module;
    }
    if (!output.audio) {
      output.wav = WavRenderer::Create(output.module, wavPath);
      if (!output.wav) return nullptr;
      output.wav->RunInRealTime();
    }
    return outputs_.emplace(wavPath, std::move(output)).first->second.module;
  }

 private:
  static std::string DefaultWavPath() { return StateFolder() + "/synth.wav"; }

  std::mutex mutex_;
  bool noHostAudio_ = false;
  std::map<std::string, Output> outputs_;  // by WAV path; "" is host audio
};

}  // namespace

std::unique_ptr<Endpoint> OpenSynthEndpoint(std::string_view wavPath) {
  static Outputs outputs;
  return OpenSynthEndpoint(outputs.ModuleFor(std::string(wavPath)));
}

std::unique_ptr<Endpoint> OpenSynthEndpoint(std::shared_ptr<SoundModule> module) {
  if (!module) return nullptr;
  return std::make_unique<SynthEndpoint>(std::move(module));
}

}  // namespace ce::synth

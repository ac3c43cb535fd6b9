// The General MIDI tone generator: a FluidSynth synthesizer with a GM soundfont, taking whole
// MIDI messages and rendering 16-bit stereo at 44.1 kHz.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <fluidsynth.h>

#include "midi_stream.h"

namespace ce::synth {

// The soundfont to load: CE_SOUNDFONT when set, else the largest General MIDI soundfont
// installed in the system's soundfont folders; empty when there is none.
std::string FindSoundFont();

class SoundModule final : public MidiSink {
 public:
  static constexpr int kSampleRate = 44100;

  // Null when the soundfont does not load.
  static std::unique_ptr<SoundModule> Create(const std::string& soundFont);
  ~SoundModule() override;
  SoundModule(const SoundModule&) = delete;
  SoundModule& operator=(const SoundModule&) = delete;

  void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) override;
  // Takes the universal master volume itself (FluidSynth does not) and hands every other
  // message to FluidSynth (GM System On, GS and XG resets, tuning).
  void SystemExclusive(std::span<const uint8_t> body) override;
  // System Reset returns to power-on state; clock and sensing bytes make no sound.
  void RealTime(uint8_t byte) override;

  // Renders frames of interleaved left/right samples into out (2 × frames values).
  void Render(int16_t* out, int frames);

  // For a host audio driver that pulls the samples itself.
  fluid_settings_t* settings() const { return settings_; }
  fluid_synth_t* synth() const { return synth_; }

 private:
  SoundModule(fluid_settings_t* settings, fluid_synth_t* synth);
  // value: the 14-bit master volume, 0 silent to 16383 full.
  void SetMasterVolume(unsigned value);

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  float fullGain_;
};

}  // namespace ce::synth

// The General MIDI tone generator: a FluidSynth synthesizer with a GM soundfont, taking whole
// MIDI messages and rendering stereo at 44.1 kHz. Each message is stamped with the moment it
// was written and rendered at the frame that the renderer says stands for that moment, so the
// spacing of messages in the sound is the spacing of their writes. FluidSynth starts a
// message's effect only on a block edge, so it renders at twice the output rate, where its
// block is half as long, and SpeexDSP's resampler brings the sound down to 44.1 kHz.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <fluidsynth.h>
#include <speex/speex_resampler.h>

#include "midi_stream.h"
#include "timed_messages.h"

namespace ce::synth {

// The soundfont to load: CE_SOUNDFONT when set, else the largest General MIDI soundfont
// installed in the system's soundfont folders; empty when there is none.
std::string FindSoundFont();

class SoundModule final : private MidiSink {
 public:
  using Clock = TimedMessages::Clock;
  static constexpr int kSampleRate = 44100;
  static constexpr int kRenderRate = 2 * kSampleRate;
  // FluidSynth starts a message's effect on a block of 64 frames at the render rate, which is
  // kBlockFrames output frames. A message sounds at the block edge nearest its frame, within
  // half a block (16 output frames, 0.36 ms) of it.
  static constexpr int kRenderBlock = 64;
  static constexpr int kBlockFrames = kRenderBlock * kSampleRate / kRenderRate;

  // Null when the soundfont does not load.
  static std::unique_ptr<SoundModule> Create(const std::string& soundFont);
  ~SoundModule() override;
  SoundModule(const SoundModule&) = delete;
  SoundModule& operator=(const SoundModule&) = delete;

  // Where whole messages are written, from any thread; each is stamped as it arrives.
  MidiSink& input() { return input_; }

  // Renders frames of interleaved left/right samples into out (2 × frames values). A message
  // written at `firstFrame` sounds at the first frame, one written a frame's time later at
  // the second, and so on, all of them later by the resampler's own constant delay (32
  // frames); messages written earlier than `firstFrame` and not yet played sound at once.
  // Called by one thread at a time.
  void Render(int16_t* out, int frames, Clock::time_point firstFrame);

 private:
  SoundModule(fluid_settings_t* settings, fluid_synth_t* synth, SpeexResamplerState* resampler);
  // Renders `frames` frames at the render rate into out, playing each message at its block.
  void RenderAtRenderRate(int16_t* out, int frames, Clock::time_point firstFrame);
  // The messages as they are played, on the rendering thread.
  void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) override;
  // Takes the universal master volume itself (FluidSynth does not) and hands every other
  // message to FluidSynth (GM System On, GS and XG resets, tuning).
  void SystemExclusive(std::span<const uint8_t> body) override;
  // System Reset returns to power-on state; clock and sensing bytes make no sound.
  void RealTime(uint8_t byte) override;
  // value: the 14-bit master volume, 0 silent to 16383 full.
  void SetMasterVolume(unsigned value);

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  SpeexResamplerState* resampler_;
  float fullGain_;
  TimedMessages input_;
  int64_t rendered_ = 0;  // frames at the render rate since the start, which fix FluidSynth's block edges
};

}  // namespace ce::synth

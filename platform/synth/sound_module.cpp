#include "synth/sound_module.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/environment.h"
#include "synth/stream_clock.h"

namespace ce::synth {
namespace {

namespace fs = std::filesystem;

// FluidSynth writes its messages to the console unless told otherwise; library code stays quiet.
void SilenceFluidSynthLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, [](int, const char*, void*) {}, nullptr);
    }
  });
}

// The soundfont's file is read as FluidSynth's own loader reads it, except that a large read
// (the samples: nearly all of a soundfont) first asks the kernel for huge pages under its
// buffer. Faulting a fresh buffer in 4 KiB pages is most of a large soundfont's load, which
// is the wait for a player's first sound; on huge pages the load takes well under half as long.
void AdviseHugePages(void* buffer, fluid_long_long_t count) {
  constexpr fluid_long_long_t kLargeRead = fluid_long_long_t{4} << 20;
  if (count < kLargeRead) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(buffer);
  const uintptr_t first = (start + page - 1) & ~(page - 1);
  const uintptr_t end = (start + static_cast<uintptr_t>(count)) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
}

void* OpenFont(const char* path) { return std::fopen(path, "rb"); }

int ReadFont(void* buffer, fluid_long_long_t count, void* file) {
  AdviseHugePages(buffer, count);
  return std::fread(buffer, static_cast<size_t>(count), 1, static_cast<FILE*>(file)) == 1 ? FLUID_OK : FLUID_FAILED;
}

int SeekFont(void* file, fluid_long_long_t offset, int origin) {
  return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t TellFont(void* file) { return ftello(static_cast<FILE*>(file)); }

int CloseFont(void* file) { return std::fclose(static_cast<FILE*>(file)) == 0 ? FLUID_OK : FLUID_FAILED; }

// Gives the synthesizer the loader above; FluidSynth asks its newest loader first.
void AddSoundFontLoader(fluid_synth_t* synth, fluid_settings_t* settings) {
  fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
  if (!loader) return;  // the synthesizer's own loader remains
  fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont);
  fluid_synth_add_sfloader(synth, loader);  // the synthesizer owns it from here
}

bool IsGeneralMidiSoundFont(const fs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool soundFont = name.ends_with(".sf2") || name.ends_with(".sf3");
  return soundFont && (name.find("gm") != std::string::npos || name.find("general") != std::string::npos);
}

}  // namespace

std::string FindSoundFont() {
  if (const char* chosen = Setting("CE_SOUNDFONT")) return chosen;
  std::string best;
  std::uintmax_t bestSize = 0;
  for (const char* folder : {"/usr/share/sounds/sf2", "/usr/share/sounds/sf3", "/usr/share/soundfonts"}) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& path = it->path();
      std::error_code sizeError;
      const std::uintmax_t size = fs::file_size(path, sizeError);  // follows links
      if (!sizeError && IsGeneralMidiSoundFont(path) && size > bestSize) {
        best = path.string();
        bestSize = size;
      }
    }
  }
  return best;
}

std::unique_ptr<SoundModule> SoundModule::Create(const std::string& soundFont) {
  SilenceFluidSynthLog();
  if (soundFont.empty()) return nullptr;
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", kRenderRate);
  fluid_synth_t* synth = new_fluid_synth(settings);
  int error = RESAMPLER_ERR_SUCCESS;
  SpeexResamplerState* resampler =
      speex_resampler_init(2, kRenderRate, kSampleRate, SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
  if (!synth || !resampler) {
    if (resampler) speex_resampler_destroy(resampler);
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return nullptr;
  }
  std::unique_ptr<SoundModule> module(new SoundModule(settings, synth, resampler));
  AddSoundFontLoader(synth, settings);
  if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) return nullptr;
  return module;
}

SoundModule::SoundModule(fluid_settings_t* settings, fluid_synth_t* synth, SpeexResamplerState* resampler)
    : settings_(settings), synth_(synth), resampler_(resampler), fullGain_(fluid_synth_get_gain(synth)) {}

SoundModule::~SoundModule() {
  speex_resampler_destroy(resampler_);
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void SoundModule::ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) {
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, d1); break;
    case 0x90: fluid_synth_noteon(synth_, channel, d1, d2); break;  // velocity 0 is a note off
    case 0xA0: fluid_synth_key_pressure(synth_, channel, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, channel, d1, d2); break;  // 120 sound off, 121 reset included
    case 0xC0: fluid_synth_program_change(synth_, channel, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, d1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, d1 | (d2 << 7)); break;
    default: break;
  }
}

void SoundModule::SystemExclusive(std::span<const uint8_t> body) {
  // Universal real-time, any device id, device control, master volume: LSB then MSB.
  if (body.size() == 6 && body[0] == 0x7F && body[2] == 0x04 && body[3] == 0x01) {
    SetMasterVolume(body[4] | (body[5] << 7));
    return;
  }
  fluid_synth_sysex(synth_, reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()),
                    nullptr, nullptr, nullptr, 0);
}

void SoundModule::RealTime(uint8_t byte) {
  if (byte != 0xFF) return;
  // FluidSynth's reset leaves released notes sounding; power-on state is silent.
  fluid_synth_system_reset(synth_);
  fluid_synth_all_sounds_off(synth_, -1);
  SetMasterVolume(16383);
}

// Renders at the render rate in pieces and brings each down to the output rate. The resampler
// takes exactly two frames for each it gives (its filter keeps the history it needs), so the
// output frames stand for the moments of the frames rendered for them, a constant delay later.
void SoundModule::Render(int16_t* out, int frames, Clock::time_point firstFrame) {
  constexpr int kPiece = 1024;  // output frames
  constexpr int kRatio = kRenderRate / kSampleRate;
  int16_t rendered[2 * kRatio * kPiece];
  for (int done = 0; done < frames;) {
    const int piece = std::min(kPiece, frames - done);
    RenderAtRenderRate(rendered, kRatio * piece, firstFrame + FramesTime(done, kSampleRate));
    spx_uint32_t taken = static_cast<spx_uint32_t>(kRatio * piece);
    spx_uint32_t given = static_cast<spx_uint32_t>(piece);
    speex_resampler_process_interleaved_int(resampler_, rendered, &taken, out + 2 * done, &given);
    // Should the resampler ever give fewer, the rest is silence rather than stale samples.
    std::fill(out + 2 * (done + static_cast<int>(given)), out + 2 * (done + piece), int16_t{0});
    done += piece;
  }
}

// FluidSynth renders whole blocks and applies a message from the next block it renders, so
// the rendering stops at the block edge nearest each message's frame and plays the message
// there. A message whose edge has passed plays at once.
void SoundModule::RenderAtRenderRate(int16_t* out, int frames, Clock::time_point firstFrame) {
  const int64_t first = rendered_;
  const int64_t end = first + frames;
  while (rendered_ < end) {
    int64_t until = end;
    if (const auto stamp = input_.OldestStamp()) {
      const double offset = std::chrono::duration<double>(*stamp - firstFrame).count() * kRenderRate;
      const double edge = std::round((static_cast<double>(first) + offset) / kRenderBlock) * kRenderBlock;
      if (edge <= static_cast<double>(rendered_)) {
        input_.PlayOldest(*this);
        continue;
      }
      if (edge < static_cast<double>(end)) until = static_cast<int64_t>(edge);
    }
    const auto at = static_cast<int>(2 * (rendered_ - first));
    fluid_synth_write_s16(synth_, static_cast<int>(until - rendered_), out, at, 2, out, at + 1, 2);
    rendered_ = until;
  }
}

// The same square law as a channel's volume controller, so the knob and the song's volumes
// feel alike: 64 is about -12 dB, 32 about -24 dB.
void SoundModule::SetMasterVolume(unsigned value) {
  const float fraction = static_cast<float>(value) / 16383.0f;
  fluid_synth_set_gain(synth_, fullGain_ * fraction * fraction);
}

}  // namespace ce::synth

// Renders the sound module into a WAV file (16-bit stereo PCM, 44.1 kHz). The header is
// brought up to date after every block, so the file is a valid WAV while it grows.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "paced_renderer.h"
#include "sound_module.h"

namespace ce::synth {

class WavRenderer {
 public:
  // What the file keeps of long silences: all of them (a file the user chose holds real
  // time), or at most kLongestSilence each (the file that stands in for host audio would
  // otherwise grow for as long as the program is open); the file goes on with the next sound.
  enum class Silence { kKept, kCapped };
  static constexpr auto kLongestSilence = std::chrono::seconds(10);
  // A frame whose samples all lie within this of zero is silent: the synthesizer's dither
  // alone stays within 2.
  static constexpr int kSilentLevel = 8;

  // Creates or empties the file; null when it cannot be written.
  static std::unique_ptr<WavRenderer> Create(std::shared_ptr<SoundModule> module, const std::string& path,
                                             Silence silence = Silence::kKept);
  // Stops the real-time thread and closes the file.
  ~WavRenderer();
  WavRenderer(const WavRenderer&) = delete;
  WavRenderer& operator=(const WavRenderer&) = delete;

  // Renders the next frames into the file, every message written so far sounding at the
  // first of them; called by one thread at a time.
  void Render(int frames);
  // Starts a thread that renders as time passes (PacedRenderer).
  void RunInRealTime();

 private:
  WavRenderer(std::shared_ptr<SoundModule> module, int fd, Silence silence);
  void Append(const int16_t* samples, int frames);
  // Whether the frames are past the longest silence kept, counting them.
  bool LeftOut(const int16_t* samples, int frames);
  void WriteAt(uint64_t offset, const void* bytes, size_t count);
  void WriteHeader();

  std::shared_ptr<SoundModule> module_;
  int fd_;
  Silence silence_;
  int64_t silentFrames_ = 0;  // in a row, up to the last frame rendered
  uint32_t dataBytes_ = 0;
  bool full_ = false;  // the format's 4 GiB limit, or a failed write, ends the file
  std::unique_ptr<PacedRenderer> paced_;
};

}  // namespace ce::synth

// The sound module end to end: bytes written to its endpoint, rendered to a WAV file, and the
// file's samples measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <vector>

#include <unistd.h>

#include "../../platform/synth/stream_clock.h"
#include "../../platform/synth/synth_endpoint.h"
#include "../../platform/synth/wav_renderer.h"

namespace ce::synth {
namespace {

constexpr int kRate = SoundModule::kSampleRate;
using Bytes = std::vector<uint8_t>;

uint32_t Get32(const std::vector<uint8_t>& file, size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

// The interleaved samples of a renderer's WAV file, after checking that its header describes
// 16-bit stereo PCM at 44.1 kHz and agrees with the file's length.
std::vector<int16_t> ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (file.size() < 44) {
    ADD_FAILURE() << "no WAV header";
    return {};
  }
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Get32(file, 20), 0x00020001u);  // PCM, two channels
  EXPECT_EQ(Get32(file, 24), static_cast<uint32_t>(kRate));
  EXPECT_EQ(Get32(file, 32), 0x00100004u);  // 4 bytes a frame, 16 bits a sample
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  const uint32_t dataBytes = Get32(file, 40);
  EXPECT_EQ(Get32(file, 4), dataBytes + 36);
  EXPECT_LE(dataBytes, file.size() - 44);  // a growing file may already hold more
  std::vector<int16_t> samples(dataBytes / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>(file[44 + 2 * i] | file[45 + 2 * i] << 8);
  }
  return samples;
}

// Root mean square of both channels between two times in milliseconds.
double Rms(const std::vector<int16_t>& samples, int fromMs, int toMs) {
  const size_t from = static_cast<size_t>(fromMs) * kRate / 1000 * 2;
  const size_t to = std::min(samples.size(), static_cast<size_t>(toMs) * kRate / 1000 * 2);
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Every test renders by hand: the same parsing and synthesis as the real-time thread, at the
// speed the machine allows and with exact timing. The module (slow to load) serves the whole
// suite; each test starts from a System Reset and a settled silence.
class SynthRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("synth_render." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("CE_STATE", folder_.c_str(), 1);
    ::setenv("CE_ROOT", folder_.c_str(), 1);
    module_ = SoundModule::Create(FindSoundFont());
  }
  static void TearDownTestSuite() {
    module_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  void SetUp() override {
    ASSERT_TRUE(module_) << "no General MIDI soundfont (tools/install-deps installs one)";
    endpoint_ = OpenSynthEndpoint(module_);
    renderer_ = WavRenderer::Create(module_, (folder_ / "settle.wav").string());
    Send({{0xFF}});
    Play(1000);
    renderer_ = WavRenderer::Create(module_, (folder_ / "song.wav").string());
    ASSERT_TRUE(renderer_);
    now_ = 0;
  }

  // Each list is one write.
  void Send(std::initializer_list<Bytes> writes) {
    for (const Bytes& bytes : writes) ASSERT_EQ(endpoint_->Write(bytes.data(), bytes.size()), bytes.size());
  }
  // Renders up to now_ + ms, in whole frames that never drift from the milliseconds counted.
  void Play(int ms) {
    const auto frames = [](int at) { return static_cast<int>(int64_t{at} * kRate / 1000); };
    renderer_->Render(frames(now_ + ms) - frames(now_));
    now_ += ms;
  }
  // What the player sends at a stop: sound off, then controllers reset, on every channel.
  void StopAllChannels() {
    for (uint8_t status = 0xB0; status <= 0xBF; ++status) Send({{status, 120, 0}});
    for (uint8_t status = 0xB0; status <= 0xBF; ++status) Send({{status, 121, 0}, {status, 11, 127}});
  }
  std::vector<int16_t> Finish() {
    renderer_.reset();
    return ReadWav(folder_ / "song.wav");
  }

  static inline std::filesystem::path folder_;
  static inline std::shared_ptr<SoundModule> module_;
  std::unique_ptr<WavRenderer> renderer_;
  std::unique_ptr<Endpoint> endpoint_;
  int now_ = 0;  // milliseconds rendered
};

TEST_F(SynthRender, LevelFollowsTheNotesAndAllSoundOffSilences) {
  Send({{0xF0, 0x7E, 0x7F}, {0x09, 0x01, 0xF7}});               // GM System On, split
  Send({{0xC0, 0x00}, {0x90, 0x3C}, {0x64, 0x40, 0x64}, {0x43}, {0x64}});  // piano chord, running status
  Play(500);
  Send({{0x3C, 0x00, 0x40}, {0x00, 0x43, 0x00}});               // note offs as velocity 0
  Play(1500);
  Send({{0xC1, 0x10, 0x91, 0x48, 0x64}});                       // an organ holds its note
  Play(500);
  StopAllChannels();
  Play(1000);

  const std::vector<int16_t> samples = Finish();
  ASSERT_EQ(samples.size(), static_cast<size_t>(now_) * kRate / 1000 * 2);
  const double chord = Rms(samples, 0, 500);
  const double released = Rms(samples, 1500, 2000);
  const double organ = Rms(samples, 2100, 2500);
  const double stopped = Rms(samples, 3000, 3500);
  EXPECT_GT(chord, 300);
  EXPECT_LT(released, chord / 10);
  EXPECT_GT(organ, chord / 4);
  EXPECT_LT(stopped, organ / 100);
}

// The same note played at each master volume in turn, so that only the volume differs.
TEST_F(SynthRender, MasterVolumeScalesTheLevel) {
  std::vector<int> windows;
  for (const uint8_t volume : {127, 32, 127}) {
    Send({{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, volume, 0xF7}, {0xC0, 19, 0x90, 0x48, 0x64}});
    Play(400);
    windows.push_back(now_);
    StopAllChannels();
    Play(1000);
  }
  const std::vector<int16_t> samples = Finish();
  const double full = Rms(samples, windows[0] - 300, windows[0]);
  const double low = Rms(samples, windows[1] - 300, windows[1]);
  const double fullAgain = Rms(samples, windows[2] - 300, windows[2]);
  EXPECT_GT(full, 300);
  EXPECT_LT(low, full * 0.35);
  EXPECT_GT(low, full * 0.01);
  EXPECT_NEAR(fullAgain, full, full * 0.15);
}

// A muted channel sounds again after the reset that undoes its mute.
TEST_F(SynthRender, ResetMessagesRestoreTheChannel) {
  struct ResetCase {
    const char* name;
    Bytes mute;
    Bytes reset;
  };
  const ResetCase cases[] = {
      {"reset all controllers restores expression", {0xB0, 11, 0}, {0xB0, 121, 0}},
      {"GM System On restores volume", {0xB0, 7, 0}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
  };
  std::vector<int> windows;
  for (const ResetCase& c : cases) {
    Send({c.mute, {0x90, 0x48, 0x64}});
    Play(400);
    windows.push_back(now_);
    Send({c.reset, {0x90, 0x4C, 0x64}});  // a reset may end the notes that sound
    Play(400);
    windows.push_back(now_);
    StopAllChannels();
    Play(1000);
  }
  const std::vector<int16_t> samples = Finish();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const double muted = Rms(samples, windows[2 * i] - 300, windows[2 * i]);
    const double restored = Rms(samples, windows[2 * i + 1] - 300, windows[2 * i + 1]);
    EXPECT_GT(restored, 100);
    EXPECT_LT(muted, restored / 100);
  }
}

// Each message sounds as long after the first as it was written after it, to FluidSynth's
// block of 64 frames: the rendering stops at the block edge nearest each message's frame. The
// writes come at uneven moments, and the whole stretch is rendered in one call.
TEST_F(SynthRender, NotesSoundAsFarApartAsTheyWereWritten) {
  using Clock = SoundModule::Clock;
  const Clock::time_point start = Clock::now();
  std::vector<double> writtenFrames;  // of each write's middle, after the start
  double writeSpread = 0;             // the longest write, in frames
  for (const int gapMs : {0, 97, 113, 86, 131}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));  // the writes' own timing
    const Clock::time_point before = Clock::now();
    Send({{0x99, 0x4C, 0x7F}});  // a wood block on the drum channel
    const Clock::time_point after = Clock::now();
    const auto frames = [&](Clock::time_point t) { return std::chrono::duration<double>(t - start).count() * kRate; };
    writtenFrames.push_back((frames(before) + frames(after)) / 2);
    writeSpread = std::max(writeSpread, frames(after) - frames(before));
  }
  // The first frame stands for a moment before the first write, so every message lies ahead.
  std::vector<int16_t> samples(static_cast<size_t>(kRate) * 2);
  module_->Render(samples.data(), kRate, start - std::chrono::milliseconds(10));

  // An onset is the first sample above a quarter of the loudest, 60 ms after the one before.
  const int16_t loudest = *std::max_element(samples.begin(), samples.end());
  std::vector<size_t> onsets;
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) {
    if (std::abs(samples[2 * frame]) > loudest / 4) {
      onsets.push_back(frame);
      frame += kRate * 60 / 1000;
    }
  }
  ASSERT_EQ(onsets.size(), writtenFrames.size());
  for (size_t i = 1; i < onsets.size(); ++i) {
    const double heard = static_cast<double>(onsets[i] - onsets[0]);
    const double written = writtenFrames[i] - writtenFrames[0];
    EXPECT_NEAR(heard, written, SoundModule::kBlockFrames + writeSpread + 2) << "note " << i;
  }
}

// A message sounds within half a block of its frame, wherever its frame falls in the block:
// the same click is placed at a sweep of frames across two blocks, and each onset lies where
// its frame is, give or take half a block, after the one constant delay.
TEST_F(SynthRender, EachMessageSoundsWithinHalfABlockOfItsFrame) {
  using Clock = SoundModule::Clock;
  constexpr int kLead = 2000;       // frames of silence before each click's frame
  constexpr int kCaseFrames = kRate * 3 / 10;
  std::vector<double> errors;       // onset less the click's frame, in frames
  for (int shift = 0; shift < 2 * SoundModule::kBlockFrames; shift += 5) {
    const Clock::time_point before = Clock::now();
    Send({{0x99, 0x4C, 0x7F}});
    const Clock::time_point after = Clock::now();
    const double frame = kLead + shift;  // where the write lands, from the first frame rendered
    const auto firstFrame = before + (after - before) / 2 - FramesTime(kLead + shift, kRate);
    std::vector<int16_t> samples(2 * kCaseFrames);
    module_->Render(samples.data(), kCaseFrames, firstFrame);
    Send({{0x89, 0x4C, 0x00}, {0xB9, 120, 0}});
    const auto onset = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(s) > 1000; });
    ASSERT_NE(onset, samples.end()) << "shift " << shift;
    errors.push_back(static_cast<double>((onset - samples.begin()) / 2) - frame);
    std::vector<int16_t> ringing(2 * kRate / 2);  // the click dies away before the next case
    module_->Render(ringing.data(), kRate / 2, Clock::now());
  }
  // Each onset strays from its frame by the rounding to its block edge, at most half a block
  // (0.36 ms) either way; the onsets' own features (the stamp's microseconds, the click's
  // attack) add a frame or two. Within 0.4 ms either way is the promise.
  const auto [least, most] = std::minmax_element(errors.begin(), errors.end());
  EXPECT_LE((*most - *least) * 1000 / kRate, 0.8);
}

// Garbage on the line (cut and oversize system exclusive, stray data, noise) is survived, and
// the module plays normally once it has been reset.
TEST_F(SynthRender, MalformedStreamsLeaveTheModuleWorking) {
  Send({{0xF0, 0x7E, 0x7F, 0x09}, {0x90, 0x3C, 0x64}});  // system exclusive cut by a status
  Bytes oversize(3 * MidiStreamParser::kMaxSysExBody, 0x7F);
  oversize.front() = 0xF0;
  oversize.back() = 0xF7;
  Send({oversize, {0x3C, 0x00, 0x12, 0x34}});
  uint32_t seed = 12345;
  for (int write = 0; write < 2000; ++write) {
    Bytes noise(1 + write % 37);
    for (uint8_t& byte : noise) {
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(seed >> 24);
    }
    Send({noise});
    Play(2);
  }
  Send({{0xF7, 0xFF}});  // end any system exclusive, then System Reset
  Play(1000);
  const int quietEnd = now_;
  Send({{0xC0, 0x10, 0x90, 0x48, 0x64}});
  Play(400);
  const std::vector<int16_t> samples = Finish();
  EXPECT_LT(Rms(samples, quietEnd - 300, quietEnd), 5);
  EXPECT_GT(Rms(samples, now_ - 300, now_), 300);
}

// The file that stands in for host audio keeps a long silence only up to its stated length and
// goes on with the next sound; the silence is found in the sound itself, so a note's ringing
// counts as sound however long after its message.
TEST_F(SynthRender, ACappedFileLeavesOutSilenceBeyondItsLongestAndGoesOnWithTheNextSound) {
  renderer_ = WavRenderer::Create(module_, (folder_ / "capped.wav").string(), WavRenderer::Silence::kCapped);
  ASSERT_TRUE(renderer_);
  const Bytes noteOn{0x90, 60, 100}, noteOff{0x80, 60, 0};
  Send({noteOn});
  Play(500);
  Send({noteOff});
  const int silenceMs = 15000;
  Play(silenceMs);
  Send({noteOn});
  Play(500);
  renderer_.reset();
  const std::vector<int16_t> samples = ReadWav(folder_ / "capped.wav");

  // The longest run of silent frames, and where it ends.
  size_t longest = 0, longestEnd = 0;
  for (size_t frame = 0, run = 0; frame < samples.size() / 2; ++frame) {
    const bool silent = std::abs(int{samples[2 * frame]}) <= WavRenderer::kSilentLevel &&
                        std::abs(int{samples[2 * frame + 1]}) <= WavRenderer::kSilentLevel;
    run = silent ? run + 1 : 0;
    if (run > longest) longest = run, longestEnd = frame + 1;
  }
  const double gapMs = static_cast<double>(longest) * 1000 / kRate;
  const double longestMs = std::chrono::duration<double, std::milli>(WavRenderer::kLongestSilence).count();
  const int endMs = static_cast<int>(samples.size() / 2 * 1000 / kRate);
  EXPECT_NEAR(gapMs, longestMs, 200);
  EXPECT_LT(endMs, 500 + silenceMs) << "the file kept the whole silence";
  // The second note follows the gap and fills the file's end.
  EXPECT_NEAR(static_cast<double>(longestEnd) * 1000 / kRate, endMs - 500, 100);
  EXPECT_GT(Rms(samples, endMs - 300, endMs), 300);
}

// Without host audio the sound goes to the state folder's synth.wav, and standard error says
// so once, whether the module was made ahead of the first open or by it.
TEST(SynthLive, WithoutHostAudioSaysOnceWhereTheSoundGoes) {
  const auto folder = std::filesystem::temp_directory_path() / ("synth_fallback." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("CE_STATE", folder.c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "no-such-audio-system", 1);
  testing::internal::CaptureStderr();
  PrepareSynthEndpoint("");
  const std::unique_ptr<Endpoint> first = OpenSynthEndpoint("");
  const std::unique_ptr<Endpoint> second = OpenSynthEndpoint("");
  const std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv("SDL_AUDIODRIVER");

  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(said, "no sound server; writing the sound to " + (folder / "synth.wav").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(folder / "synth.wav"));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The endpoint as a device opens it: a synthesizer of the process rendering in real time to a
// file that is a valid WAV while it grows. A write to either of two endpoints on the file
// sounds no earlier than the file's length at the time of the write, and two writes sound as
// far apart as they were made, however late the rendering thread runs.
TEST(SynthLive, WritesSoundInTheGrowingFileAsFarApartAsTheyWereMade) {
  using namespace std::chrono_literals;
  using Clock = SoundModule::Clock;
  const auto folder = std::filesystem::temp_directory_path() / ("synth_live." + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "live.wav";
  const std::unique_ptr<Endpoint> first = OpenSynthEndpoint(path.string());
  ASSERT_TRUE(first);
  const std::unique_ptr<Endpoint> second = OpenSynthEndpoint(path.string());
  ASSERT_TRUE(second);

  // The file's samples once it holds at least `ms` of sound, looked at every few ms.
  const auto samplesFor = [&](int ms) {
    for (std::vector<int16_t> samples;; std::this_thread::sleep_for(5ms)) {
      samples = ReadWav(path);
      if (static_cast<int>(samples.size() / 2 * 1000 / kRate) >= ms) return samples;
    }
  };
  const Bytes woodBlock{0x99, 0x4C, 0x7F};
  const auto sentMs = static_cast<int>(samplesFor(300).size() / 2 * 1000 / kRate);
  const Clock::time_point firstWrite = Clock::now();
  second->Write(woodBlock.data(), woodBlock.size());
  std::this_thread::sleep_for(150ms);  // the spacing of the two writes, not a wait for the renderer
  const Clock::time_point secondWrite = Clock::now();
  first->Write(woodBlock.data(), woodBlock.size());
  const std::vector<int16_t> samples = samplesFor(sentMs + 600);

  EXPECT_GT(sentMs, 100);
  const auto loud = [&](size_t from) {
    return std::find_if(samples.begin() + static_cast<ptrdiff_t>(from), samples.end(),
                        [](int16_t s) { return std::abs(s) > 1000; });
  };
  const auto onset = loud(0);
  ASSERT_NE(onset, samples.end()) << "no sound in " << samples.size() / 2 << " frames";
  const auto onsetFrame = static_cast<size_t>(onset - samples.begin()) / 2;
  const auto nextOnset = loud(2 * (onsetFrame + kRate * 100 / 1000));  // past the first one's ringing
  ASSERT_NE(nextOnset, samples.end()) << "the second write is not heard";
  const auto soundMs = static_cast<int>(onsetFrame * 1000 / kRate);
  EXPECT_GE(soundMs, sentMs);
  EXPECT_LT(Rms(samples, 0, sentMs), 5);
  const double heardMs = static_cast<double>(static_cast<size_t>(nextOnset - samples.begin()) / 2 - onsetFrame) * 1000 / kRate;
  const double writtenMs = std::chrono::duration<double, std::milli>(secondWrite - firstWrite).count();
  // A write takes microseconds; each sounds within half of FluidSynth's block of its place.
  EXPECT_NEAR(heardMs, writtenMs, 1000.0 * SoundModule::kBlockFrames / kRate + 0.5);

  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace ce::synth

/*
 * Writes the sound module's output to a WAV file, either in blocks when Render is called or from
 * the PacedRenderer thread that RunInRealTime starts. Every block goes through Append. Append may
 * drop the block as excess silence; otherwise it writes the samples after the data already written
 * and rewrites the 44-byte header with the new sizes. A failed write, or reaching the 32-bit size
 * limit, sets full_, and every later block is dropped.
 */
#include "synth/wav_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "synth/stream_clock.h"

namespace ce::synth {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr uint32_t kHeaderBytes = 44;
constexpr int kLargestBlock = 4096;
// The RIFF size field counts the file less 8 bytes and must fit 32 bits.
constexpr uint32_t kMostDataBytes =
    (std::numeric_limits<uint32_t>::max() - kHeaderBytes) / kBytesPerFrame * kBytesPerFrame;

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

std::unique_ptr<WavRenderer> WavRenderer::Create(std::shared_ptr<SoundModule> module, const std::string& path,
                                                 Silence silence) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::unique_ptr<WavRenderer> renderer(new WavRenderer(std::move(module), fd, silence));
  renderer->WriteHeader();
  // A header that cannot be written means the file cannot be written; the renderer's destructor
  // still closes the descriptor.
  if (renderer->full_) return nullptr;
  return renderer;
}

WavRenderer::WavRenderer(std::shared_ptr<SoundModule> module, int fd, Silence silence)
    : module_(std::move(module)), fd_(fd), silence_(silence) {}

WavRenderer::~WavRenderer() {
  // The destructor body runs before members are destroyed, so the paced thread must stop here or
  // it could still Append to a closed descriptor.
  paced_.reset();
  ::close(fd_);
}

void WavRenderer::Render(int frames) {
  int16_t samples[kLargestBlock * kChannels];
  auto firstFrame = SoundModule::Clock::now();
  // Each block's first frame stands one block's time after the previous one: 10000 frames go as
  // 4096, 4096 and 1808, stamped now, now + 92.88 ms and now + 185.76 ms.
  for (; frames > 0; firstFrame += FramesTime(kLargestBlock, SoundModule::kSampleRate)) {
    const int block = std::min(frames, kLargestBlock);
    module_->Render(samples, block, firstFrame);
    Append(samples, block);
    frames -= block;
  }
}

void WavRenderer::RunInRealTime() {
  paced_ = std::make_unique<PacedRenderer>(*module_, [this](const int16_t* samples, int frames) {
    Append(samples, frames);
  });
}

// Once the file has ended the synthesizer still keeps time.
void WavRenderer::Append(const int16_t* samples, int frames) {
  if (LeftOut(samples, frames)) return;
  const uint32_t bytes = static_cast<uint32_t>(frames) * kBytesPerFrame;
  // dataBytes_ never exceeds kMostDataBytes (4294967248), so the subtraction cannot wrap.
  if (bytes > kMostDataBytes - dataBytes_) full_ = true;
  if (full_) return;
  WriteAt(kHeaderBytes + static_cast<uint64_t>(dataBytes_), samples, bytes);
  // A failed write leaves dataBytes_ and the header as they were.
  if (full_) return;
  dataBytes_ += bytes;
  WriteHeader();
}

// A block with any sound in it is kept whole, and so starts the file again.
bool WavRenderer::LeftOut(const int16_t* samples, int frames) {
  if (silence_ == Silence::kKept) return false;
  const bool silent = std::all_of(samples, samples + kChannels * frames,
                                  [](int16_t sample) { return std::abs(int{sample}) <= kSilentLevel; });
  silentFrames_ = silent ? silentFrames_ + frames : 0;
  // The limit is 441000 frames, and the block that carries the count past it is dropped whole, so
  // one silence keeps at most 441000 frames.
  return silentFrames_ > int64_t{kLongestSilence.count()} * SoundModule::kSampleRate;
}

void WavRenderer::WriteAt(uint64_t offset, const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t written = ::pwrite(fd_, at, count, static_cast<off_t>(offset));
    // A short write goes on from where it stopped; only an interruption is retried.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      full_ = true;
      return;
    }
    at += written;
    offset += static_cast<uint64_t>(written);
    count -= static_cast<size_t>(written);
  }
}

void WavRenderer::WriteHeader() {
  uint8_t header[kHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
  Put32(header + 4, kHeaderBytes - 8 + dataBytes_);
  Put32(header + 16, 16);                                    // format chunk size
  Put16(header + 20, 1);                                     // PCM
  Put16(header + 22, kChannels);
  Put32(header + 24, SoundModule::kSampleRate);
  Put32(header + 28, SoundModule::kSampleRate * kBytesPerFrame);  // bytes per second
  Put16(header + 32, kBytesPerFrame);
  Put16(header + 34, 16);                                    // bits per sample
  header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
  Put32(header + 40, dataBytes_);
  WriteAt(0, header, sizeof header);
}

}  // namespace ce::synth

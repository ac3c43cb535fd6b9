#include "synth/wav_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

#include "synth/stream_clock.h"

namespace ce::synth {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;
constexpr uint32_t kHeaderBytes = 44;
// The thread's block: 128 frames, about 3 ms, so a write is heard within a few milliseconds.
constexpr int kRealTimeBlock = 128;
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

std::unique_ptr<WavRenderer> WavRenderer::Create(std::shared_ptr<SoundModule> module, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::unique_ptr<WavRenderer> renderer(new WavRenderer(std::move(module), fd));
  renderer->WriteHeader();
  if (renderer->full_) return nullptr;
  return renderer;
}

WavRenderer::WavRenderer(std::shared_ptr<SoundModule> module, int fd) : module_(std::move(module)), fd_(fd) {}

WavRenderer::~WavRenderer() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  ::close(fd_);
}

void WavRenderer::Render(int frames) { Render(frames, SoundModule::Clock::now()); }

void WavRenderer::Render(int frames, SoundModule::Clock::time_point firstFrame) {
  int16_t samples[kLargestBlock * kChannels];
  for (; frames > 0; firstFrame += FramesTime(kLargestBlock, SoundModule::kSampleRate)) {
    const int block = std::min(frames, kLargestBlock);
    module_->Render(samples, block, firstFrame);
    frames -= block;
    // Once the file has ended the synthesizer still keeps time.
    const uint32_t bytes = static_cast<uint32_t>(block) * kBytesPerFrame;
    if (bytes > kMostDataBytes - dataBytes_) full_ = true;
    if (full_) continue;
    WriteAt(kHeaderBytes + static_cast<uint64_t>(dataBytes_), samples, bytes);
    if (full_) continue;
    dataBytes_ += bytes;
    WriteHeader();
  }
}

void WavRenderer::RunInRealTime() {
  thread_ = std::thread([this] { RenderLoop(); });
}

// Renders every frame whose time has come since the start, then sleeps for about a block.
// A late wake-up is caught up at once, so the file keeps pace with the clock. The frames
// rendered stand for moments already past, so every message they hold has been written.
void WavRenderer::RenderLoop() {
  using Clock = SoundModule::Clock;
  constexpr int kRate = SoundModule::kSampleRate;
  const Clock::time_point start = Clock::now();
  const Clock::time_point firstWrite = start - FramesTime(kLatencyFrames, kRate);
  const auto blockTime = FramesTime(kRealTimeBlock, kRate);
  int64_t rendered = 0;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const int64_t due = elapsed.count() * kRate / 1'000'000;
    lock.unlock();
    while (rendered < due) {
      const int block = static_cast<int>(std::min<int64_t>(due - rendered, kRealTimeBlock));
      Render(block, firstWrite + FramesTime(rendered, kRate));
      rendered += block;
    }
    lock.lock();
    wake_.wait_for(lock, blockTime, [this] { return stopping_; });
  }
}

void WavRenderer::WriteAt(uint64_t offset, const void* bytes, size_t count) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t written = ::pwrite(fd_, at, count, static_cast<off_t>(offset));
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

#include "synth/stream_clock.h"

#include <cmath>

namespace ce::synth {
namespace {

// The lead is smoothed over about 64 requests, and taken as the stream's own after its first
// second. A lead that strays by more than a quarter millisecond is brought back one frame a
// request; one that jumps by more than 20 ms (the host suspended the stream) is taken at once.
constexpr double kSmoothing = 1.0 / 64;
constexpr double kSettleSeconds = 1.0;
constexpr double kToleranceSeconds = 0.00025;
constexpr double kJumpSeconds = 0.020;

}  // namespace

std::chrono::steady_clock::duration FramesTime(int64_t frames, int rate) {
  const auto whole = std::chrono::seconds(frames / rate);
  const auto rest = std::chrono::nanoseconds(frames % rate * 1'000'000'000 / rate);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(whole + rest);
}

StreamClock::Clock::time_point StreamClock::Next(Clock::time_point now, int frames) {
  if (!origin_) origin_ = now - latency_;
  const Clock::time_point first = *origin_ + FramesTime(frames_);
  const Clock::time_point last = first + FramesTime(frames);
  const double lead = std::chrono::duration<double>(now - last).count() * rate_;
  lead_ = frames_ == 0 ? lead : lead_ + (lead - lead_) * kSmoothing;
  frames_ += frames;

  if (!settledLead_) {
    if (static_cast<double>(frames_) >= kSettleSeconds * rate_) settledLead_ = lead_;
    return first;
  }
  const double stray = lead_ - *settledLead_;
  if (std::abs(stray) > kJumpSeconds * rate_) {
    *origin_ += FramesTime(static_cast<int64_t>(std::llround(stray)));
    lead_ = *settledLead_;
  } else if (stray > kToleranceSeconds * rate_) {
    *origin_ += FramesTime(1);
  } else if (stray < -kToleranceSeconds * rate_) {
    *origin_ -= FramesTime(1);
  }
  return first;
}

}  // namespace ce::synth

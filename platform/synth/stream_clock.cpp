#include "synth/stream_clock.h"

#include <algorithm>
#include <cmath>

namespace ce::synth {
namespace {

// The stream is taken as steady once it has asked without a jump for this long.
constexpr auto kSettleTime = std::chrono::milliseconds(300);
// A request later or earlier than this against the others is a stall or a new start.
constexpr auto kJump = std::chrono::milliseconds(20);
// Distances are smoothed over about 256 requests (three seconds of 512 frames), which evens out
// the requests' unevenness; a stray beyond a millisecond is mended.
constexpr double kSmoothing = 1.0 / 256;
constexpr double kToleranceSeconds = 0.001;

double Seconds(std::chrono::steady_clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

std::chrono::steady_clock::duration FramesTime(int64_t frames, int rate) {
  const auto whole = std::chrono::seconds(frames / rate);
  const auto rest = std::chrono::nanoseconds(frames % rate * 1'000'000'000 / rate);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(whole + rest);
}

// `ready` is the origin that would put the end of this request exactly at `now`: the origin
// must lie a margin before it for the request's messages to be written.
StreamClock::Clock::time_point StreamClock::Next(Clock::time_point now, int frames) {
  frames_ += frames;
  const Clock::time_point ready = now - FramesTime(frames_);
  if (settled_) {
    Follow(ready);
  } else {
    Settle(now, ready);
  }
  return origin_ + FramesTime(frames_ - frames);
}

// The origin is the earliest request's, less the margin; a jump starts the settling again.
void StreamClock::Settle(Clock::time_point now, Clock::time_point ready) {
  if (!since_ || ready - earliest_ > kJump) {
    since_ = now;
    earliest_ = ready;
    distance_ = 0;
  }
  earliest_ = std::min(earliest_, ready);
  origin_ = earliest_ - margin_;
  distance_ += (Seconds(ready - earliest_) - distance_) * kSmoothing;
  reference_ = distance_;
  settled_ = now - *since_ >= kSettleTime;
}

// Keeps the smoothed distance of the requests from the origin where it settled.
void StreamClock::Follow(Clock::time_point ready) {
  distance_ += (Seconds(ready - earliest_) - distance_) * kSmoothing;
  const double stray = distance_ - reference_;
  Clock::duration move{};
  if (std::abs(stray) > Seconds(kJump)) {
    move = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stray));
  } else if (stray > kToleranceSeconds) {
    move = FramesTime(1);
  } else if (stray < -kToleranceSeconds) {
    move = -FramesTime(1);
  }
  earliest_ += move;
  origin_ += move;
  distance_ -= Seconds(move);
}

}  // namespace ce::synth

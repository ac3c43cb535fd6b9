#include "synth/stream_clock.h"

#include <algorithm>
#include <cmath>

namespace ce::synth {
namespace {

// The stream is taken as steady once it has asked without a jump for this long.
constexpr auto kSettleTime = std::chrono::milliseconds(500);
// A request later or earlier than this against the others is a stall or a new start; when
// four requests in a row are, the stream has moved.
constexpr auto kJump = std::chrono::milliseconds(20);
constexpr int kJumpRequests = 4;
// Distances are smoothed over about 64 requests (three seconds of 2048 frames), which evens out
// the requests' unevenness; a stray beyond half a millisecond is corrected.
constexpr double kSmoothing = 1.0 / 64;
constexpr double kToleranceSeconds = 0.0005;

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
// The distance the clock keeps afterwards is the mean over the settling requests.
void StreamClock::Settle(Clock::time_point now, Clock::time_point ready) {
  if (!since_ || ready - earliest_ > kJump) {
    since_ = now;
    first_ = ready;
    earliest_ = ready;
    readySum_ = 0;
    readyCount_ = 0;
  }
  earliest_ = std::min(earliest_, ready);
  origin_ = earliest_ - margin_;
  readySum_ += Seconds(ready - first_);
  ++readyCount_;
  settled_ = now - *since_ >= kSettleTime;
  if (settled_) {
    reference_ = readySum_ / readyCount_ - Seconds(earliest_ - first_);
    distance_ = reference_;
  }
}

// Keeps the smoothed distance of the requests from the origin where it settled; a stream that
// has moved is followed at once.
void StreamClock::Follow(Clock::time_point ready) {
  const double distance = Seconds(ready - earliest_);
  jumped_ = std::abs(distance - reference_) > Seconds(kJump) ? jumped_ + 1 : 0;
  distance_ += (distance - distance_) * kSmoothing;
  const double stray = distance_ - reference_;
  Clock::duration move{};
  if (jumped_ == kJumpRequests) {
    move = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(distance - reference_));
    distance_ = distance;
    jumped_ = 0;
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

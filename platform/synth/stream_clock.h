// Places the frames a host audio stream asks for on the time line of the writes: frame f
// stands for the moment origin + f frames' time, and a message written at that moment sounds
// at that frame. The origin is chosen while the stream settles, so that even the earliest
// request asks for frames whose moments passed a margin ago (their messages are all written).
// Afterwards the stream's own clock may run a little fast or slow against the host's, or stall
// and resume later: once the smoothed lateness of the requests strays by more than half a
// millisecond, the clock follows by moving the origin one frame a request, which no ear hears;
// when four requests in a row come more than 20 ms away, it moves the origin there at once.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace ce::synth {

// The time `frames` frames take at `rate` frames a second, to the nanosecond.
std::chrono::steady_clock::duration FramesTime(int64_t frames, int rate);

class StreamClock {
 public:
  using Clock = std::chrono::steady_clock;

  StreamClock(int sampleRate, Clock::duration margin) : rate_(sampleRate), margin_(margin) {}

  // The write time the first of `frames` frames asked for at `now` stands for.
  Clock::time_point Next(Clock::time_point now, int frames);
  // Whether the origin is fixed: the stream has asked steadily for a while.
  bool settled() const { return settled_; }

 private:
  Clock::duration FramesTime(int64_t frames) const { return synth::FramesTime(frames, rate_); }
  void Settle(Clock::time_point now, Clock::time_point ready);
  void Follow(Clock::time_point ready);

  int rate_;
  Clock::duration margin_;
  int64_t frames_ = 0;                       // frames handed out
  std::optional<Clock::time_point> since_;   // when the stream began asking steadily
  Clock::time_point first_;                  // the first `ready` since then
  Clock::time_point earliest_;               // the earliest
  double readySum_ = 0;                      // seconds of each `ready` after the first
  int readyCount_ = 0;
  Clock::time_point origin_;                 // the write time of the stream's first frame
  bool settled_ = false;
  double distance_ = 0;   // smoothed seconds from `earliest_` to each request's `ready`
  double reference_ = 0;  // the distance when the stream settled
  int jumped_ = 0;        // requests in a row that came more than a jump away
};

}  // namespace ce::synth

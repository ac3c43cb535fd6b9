// Places the frames a host audio stream asks for on the time line of the writes. The first
// frame stands for the moment a fixed latency before the stream's first request; each next
// frame one frame's time later. The stream's own clock may run a little fast or slow against
// the host's: the clock watches how far ahead of the writes the requests come and, once the
// stream has settled, keeps that lead where it was by moving the frames' times one frame at a
// time, which no ear hears.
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

  StreamClock(int sampleRate, Clock::duration latency) : rate_(sampleRate), latency_(latency) {}

  // The write time the first of `frames` frames asked for at `now` stands for.
  Clock::time_point Next(Clock::time_point now, int frames);

 private:
  Clock::duration FramesTime(int64_t frames) const { return synth::FramesTime(frames, rate_); }

  int rate_;
  Clock::duration latency_;
  std::optional<Clock::time_point> origin_;  // the write time of the stream's first frame
  int64_t frames_ = 0;                       // frames handed out
  double lead_ = 0;                          // smoothed time, in frames, from a request's last frame to now
  std::optional<double> settledLead_;
};

}  // namespace ce::synth

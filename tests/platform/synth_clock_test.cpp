// The clock that places a host audio stream's frames on the time line of the writes, driven by
// made-up request times: a stream that starts late, runs slow or fast, stalls, and asks
// unevenly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "../../platform/synth/stream_clock.h"

namespace ce::synth {
namespace {

using Clock = StreamClock::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr int kRate = 44100;
constexpr int kFrames = 2048;
constexpr auto kMargin = milliseconds(10);

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

struct StreamCase {
  const char* name;
  double ppm;                 // the stream's clock against the host's; positive is slow
  int stallAt;                // the request after which the stream stalls, or -1
  milliseconds stall;
  double settledSlackMs;      // the most the slack may exceed the margin, once recovered
};

// The stream asks for kFrames at a time, first once at the start and then, after a pause of
// 300 ms while it connects, steadily with up to 2 ms of unevenness either way, for a minute.
TEST(SynthStreamClock, RequestsAlwaysFindTheirMessagesWrittenAndTheLatencyHolds) {
  const StreamCase cases[] = {
      {"steady", 0, -1, {}, 6.5},
      {"slow by 200 ppm", 200, -1, {}, 6.5},
      {"fast by 200 ppm", -200, -1, {}, 6.5},
      {"a 60 ms stall after 5 s", 0, 108, milliseconds(60), 6.5},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamClock clock(kRate, kMargin);
    const Clock::time_point start{std::chrono::seconds(1000)};
    const double period = 1e6 * kFrames / kRate * (1 + c.ppm * 1e-6);  // microseconds
    uint32_t seed = 7;
    Clock::time_point expected{};  // where the next request's first frame should stand
    Clock::duration delay{};       // what stalls have added to the stream
    int moves = 0, jumps = 0;
    for (int request = 0; request < 1300; ++request) {
      seed = seed * 1664525u + 1013904223u;
      const auto jitter = microseconds(static_cast<int>(seed >> 20) % 4000 - 2000);
      if (request == c.stallAt) delay += c.stall;
      const Clock::time_point now = request == 0
          ? start
          : start + milliseconds(300) + delay + microseconds(static_cast<int64_t>(period * request)) + jitter;
      const Clock::time_point first = clock.Next(now, kFrames);
      const Clock::time_point last = first + FramesTime(kFrames, kRate);
      if (!clock.settled()) {
        expected = last;
        continue;
      }
      // Every message a request holds was written before it was asked for.
      ASSERT_GE(now - last, Clock::duration{}) << "request " << request;
      // The frames follow each other; a one-frame step corrects a stray, a larger one a stall.
      const double step = Ms(first - expected);
      if (std::abs(step) > 0.001) ++moves;
      if (std::abs(step) > 1000.0 / kRate + 0.001) ++jumps;
      expected = last;
      // Half a second after a stall, and after the settling, the latency is back near the margin.
      const bool recovering = c.stallAt >= 0 && request >= c.stallAt && request < c.stallAt + 10;
      if (!recovering && request > 45) {
        EXPECT_LT(Ms(now - last), Ms(kMargin) + c.settledSlackMs) << "request " << request;
      }
    }
    EXPECT_TRUE(clock.settled());
    EXPECT_EQ(jumps, c.stallAt >= 0 ? 1 : 0) << "the origin moves by more than a frame only after a stall";
    if (c.ppm == 0 && c.stallAt < 0) {
      EXPECT_EQ(moves, 0) << "an even stream keeps its origin";
    }
  }
}

}  // namespace
}  // namespace ce::synth

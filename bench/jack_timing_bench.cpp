// A JACK port's timing inside the graph: melodeck plays a click track (a woodblock note on and
// off every 62.5 ms) to jack:receiver:in on a private JACK server with the dummy driver, and
// the receiving client notes the frame at which each message sounds and that frame's moment on
// the system's clock (the server's own estimate, which takes away how far the dummy driver's
// cycles drift from the system clock on a loaded machine). Each moment is compared with the
// message's due time on the song's grid once the one constant latency (the port's fixed
// period, the player's start) is taken away.
//
// Target: every message received, and p99 within 1 ms. A message is written when the
// sequencer wakes, so no player keeps better time than the machine wakes its threads: beside
// the run a bare loop sleeps to every point of a grid, and when its wake-ups stray (p99 beyond
// their median) by more than 1 ms, the target is that spread.
//   jack_timing_bench [--short]   --short plays 3 s instead of 50 and gives no verdict
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bare_loop.h"
#include "bench_mode.h"
#include "jack_graph.h"
#include "run_program.h"
#include "sandbox.h"
#include "smf_writer.h"
#include "sound_server.h"

namespace {

constexpr double kStepMs = 62.5;      // between messages: 60 ticks at 480 a beat, 120 beats a minute
constexpr double kP99TargetMs = 1.0;
constexpr uint32_t kBareGridMs = 25;  // about as often as the sequencer wakes for this song
constexpr double kStartSeconds = 3;   // the player's start
constexpr jack_nframes_t kPeriod = 256;

std::string ClickTrack(size_t clicks) {
  smf::File file;
  file.division = 480;
  std::vector<smf::Event> woodblock;
  for (size_t i = 0; i < clicks; ++i) {
    woodblock.emplace_back(i == 0 ? 0 : 60, "99 4C 7F");
    woodblock.emplace_back(60, "89 4C 00");
  }
  file.chunks = {smf::Track(woodblock)};
  const std::string path = sandbox::HostPath("clicks.mid");
  smf::Save(path, smf::Build(file));
  return path;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

bool IsClick(const jack_graph::Event& event) {
  return event.bytes.size() == 3 && (event.bytes[0] == 0x99 || event.bytes[0] == 0x89) && event.bytes[1] == 0x4C;
}

struct Figures {
  size_t messages = 0;
  double p50 = 0, p99 = 0, max = 0;  // ms from the due time, the constant latency taken away
};

// The k-th click message is due k steps after the first.
Figures Measure(const std::vector<jack_graph::Event>& events) {
  std::vector<jack_time_t> moments;
  for (const auto& event : events) {
    if (IsClick(event)) moments.push_back(event.usecs);
  }
  Figures figures;
  figures.messages = moments.size();
  if (moments.empty()) return figures;
  std::vector<double> offsets;
  for (size_t k = 0; k < moments.size(); ++k) {
    offsets.push_back(static_cast<double>(moments[k] - moments[0]) / 1000.0 - kStepMs * static_cast<double>(k));
  }
  const double latency = Percentile(offsets, 0.5);
  std::vector<double> errors;
  for (const double offset : offsets) errors.push_back(std::abs(offset - latency));
  figures.p50 = Percentile(errors, 0.5);
  figures.p99 = Percentile(errors, 0.99);
  figures.max = *std::max_element(errors.begin(), errors.end());
  return figures;
}

double WakeSpread(const BareLoop& bare) {
  std::vector<double> lateMs;
  for (const int64_t ns : bare.lateNs) lateMs.push_back(static_cast<double>(ns) / 1e6);
  return lateMs.empty() ? 0 : Percentile(lateMs, 0.99) - Percentile(lateMs, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const size_t clicks = ByMode<size_t>(24, 400);
  const size_t messages = 2 * clicks;
  const std::string song = ClickTrack(clicks);
  const double songSeconds = kStepMs * static_cast<double>(messages) / 1000.0;

  std::string error;
  const auto server = jack_graph::Server::Start(error, kPeriod);
  if (!server) {
    std::printf("no JACK server: %s\n", error.c_str());
    return ShortRun() ? 0 : 1;
  }
  const auto receiver = jack_graph::Receiver::Start();
  if (!receiver) {
    std::printf("the receiving client could not join the JACK server\n");
    return ShortRun() ? 0 : 1;
  }
  const jack_nframes_t rate = receiver->SampleRate();

  BareLoop bare;
  std::thread beside([&] { bare = SleepToEveryGridPoint(kBareGridMs, kStartSeconds + songSeconds); });
  const int player = sound_server::StartPlayer(MELODECK, song, "jack:" + receiver->PortName(), "");
  const auto all = [messages](const std::vector<jack_graph::Event>& events) {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), IsClick)) >= messages;
  };
  const std::vector<jack_graph::Event> events =
      receiver->TakeUntil(all, std::chrono::milliseconds(static_cast<int>(1000 * (songSeconds + 30))));
  if (player > 0) kill(player, SIGTERM);
  run_program::Finish(player, std::chrono::seconds(10));
  beside.join();

  const Figures figures = Measure(events);
  const double spread = WakeSpread(bare);
  const double target = std::max(kP99TargetMs, spread);
  std::printf("click track: %zu messages %.1f ms apart into a JACK port (%u frames a period at %u Hz: a fixed "
              "latency of %.2f ms)\n",
              messages, kStepMs, kPeriod, rate, 1000.0 * kPeriod / rate);
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    double minute = 0;
    if (std::fscanf(load, "%lf", &minute) == 1) std::printf("load average over the last minute: %.2f\n", minute);
    std::fclose(load);
  }
  std::printf("melodeck, jack:  %zu/%zu messages  frame time against due time p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
              figures.messages, messages, figures.p50, figures.p99, figures.max);
  std::printf("the machine's wake-ups beside it stray by %.2f ms (p99); target p99 within %.2f ms\n", spread, target);
  const bool met = figures.messages == messages && figures.p99 <= target;
  std::printf("every message, on time: %s\n", Verdict(met));
  return Outcome(met);
}

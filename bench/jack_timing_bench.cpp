// A JACK port's timing inside the graph, on a private JACK server with the dummy driver and
// a receiving client that notes the frame at which each message sounds and that frame's
// moment on the server's clock (its own estimate, which takes away how far the dummy
// driver's cycles drift from the system clock on a loaded machine). Two runs, one after the
// other, each a click track (a woodblock note on and off every 62.5 ms):
// - the port: this program writes each message through a port routed to jack:receiver:in,
//   noting the server's clock at the write, and each message's moment is compared with its
//   write's plus the fixed latency of one period (as long as the server reckons the period
//   that carried it). This is the port's own placement, whatever the writing thread's
//   wake-ups;
// - melodeck plays the track as a song to the same port, and each moment is compared with the
//   message's due time on the song's grid once the one constant latency (the port's period,
//   the player's start) is taken away. A message is written when the sequencer wakes, so
//   this includes how late it woke: beside the run a bare loop sleeps to every point of a
//   grid, and when its wake-ups stray (p99 beyond their median) by more than 1 ms, the
//   target is that spread. The server's clock runs at the system's raw rate, the song's grid
//   at the system clock's: the moments are taken at the latter's rate.
// Both runs print the cycles the server ran late (its xruns), after which its estimate of
// the frame time strays for a while.
//
// Target: every message received; the port's placement p99 within 1 ms; melodeck's p99
// within 1 ms, or the wake-ups' spread.
//   jack_timing_bench [--short]   --short plays 3 s instead of 50 and gives no verdict
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bare_loop.h"
#include "bench_mode.h"
#include "ce/files.h"
#include "jack_graph.h"
#include "run_program.h"
#include "sandbox.h"
#include "smf_writer.h"
#include "sound_server.h"
#include "timed_playback.h"

namespace {

constexpr double kStepMs = 62.5;      // between messages: 60 ticks at 480 a beat, 120 beats a minute
constexpr double kP99TargetMs = 1.0;
constexpr uint32_t kBareGridMs = 25;  // about as often as the sequencer wakes for this song
constexpr double kStartSeconds = 3;   // the player's start
constexpr jack_nframes_t kPeriod = 256;

// The k-th message of the click track: a note on, then its note off.
std::vector<uint8_t> Click(size_t k) {
  return k % 2 == 0 ? std::vector<uint8_t>{0x99, 0x4C, 0x7F} : std::vector<uint8_t>{0x89, 0x4C, 0x00};
}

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

std::vector<jack_time_t> ClickMoments(const std::vector<jack_graph::Event>& events) {
  std::vector<jack_time_t> moments;
  for (const auto& event : events) {
    if (IsClick(event)) moments.push_back(event.usecs);
  }
  return moments;
}

std::vector<jack_graph::Event> TakeClicks(jack_graph::Receiver& receiver, size_t messages, double seconds) {
  const auto all = [messages](const std::vector<jack_graph::Event>& events) {
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), IsClick)) >= messages;
  };
  return receiver.TakeUntil(all, std::chrono::milliseconds(static_cast<int>(1000 * (seconds + 30))));
}

struct Figures {
  size_t messages = 0;
  double p50 = 0, p99 = 0, max = 0;  // ms from the due time, the fixed latency taken away
  uint32_t xruns = 0;
};

Figures Spread(const std::vector<double>& errors) {
  Figures figures;
  figures.messages = errors.size();
  if (errors.empty()) return figures;
  figures.p50 = Percentile(errors, 0.5);
  figures.p99 = Percentile(errors, 0.99);
  figures.max = *std::max_element(errors.begin(), errors.end());
  return figures;
}

// The port's placement: each message written at a point of the grid (as a sequencer writes
// one when it wakes), its moment against its write's one period later.
Figures PortRun(jack_graph::Receiver& receiver, size_t messages) {
  setenv("CE_COM1", ("jack:" + receiver.PortName()).c_str(), 1);
  HANDLE port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  unsetenv("CE_COM1");
  if (port == INVALID_HANDLE_VALUE) return {};
  const uint32_t xruns = receiver.Xruns();
  std::vector<jack_time_t> written;
  const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
  for (size_t k = 0; k < messages; ++k) {
    const int64_t due = start + static_cast<int64_t>(kStepMs * 1e6 * static_cast<double>(k + 1));
    const timespec until{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    const std::vector<uint8_t> bytes = Click(k);
    written.push_back(jack_get_time());
    DWORD done = 0;
    WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
  std::vector<jack_graph::Event> clicks =
      TakeClicks(receiver, messages, kStepMs * static_cast<double>(messages) / 1000.0);
  CloseHandle(port);
  std::erase_if(clicks, [](const jack_graph::Event& event) { return !IsClick(event); });
  // One period is the period that carried the message, as long as the server reckons it.
  std::vector<double> errors;
  for (size_t k = 0; k < std::min(clicks.size(), written.size()); ++k) {
    const auto late = static_cast<int64_t>(clicks[k].usecs - clicks[k].periodUsecs - written[k]);
    errors.push_back(std::abs(static_cast<double>(late) / 1000.0));
  }
  Figures figures = Spread(errors);
  figures.messages = clicks.size();
  figures.xruns = receiver.Xruns() - xruns;
  return figures;
}

// The server's clock (the system's raw clock) against the system clock that the song's grid
// runs on: how many of the latter's microseconds pass in one of the former's.
struct ClockRate {
  jack_time_t server = jack_get_time();
  int64_t system = Nanoseconds(CLOCK_MONOTONIC);
  double SinceThen() const {
    return static_cast<double>(Nanoseconds(CLOCK_MONOTONIC) - system) / 1000.0 /
           static_cast<double>(jack_get_time() - server);
  }
};

// melodeck's run: the k-th click message is due k steps after the first.
Figures SongRun(jack_graph::Receiver& receiver, size_t clicks, double& wakeSpread) {
  const size_t messages = 2 * clicks;
  const std::string song = ClickTrack(clicks);
  const double songSeconds = kStepMs * static_cast<double>(messages) / 1000.0;
  const uint32_t xruns = receiver.Xruns();
  const ClockRate clocks;
  BareLoop bare;
  std::thread beside([&] { bare = SleepToEveryGridPoint(kBareGridMs, kStartSeconds + songSeconds); });
  const int player = sound_server::StartPlayer(MELODECK, song, "jack:" + receiver.PortName(), "");
  const std::vector<jack_time_t> moments = ClickMoments(TakeClicks(receiver, messages, songSeconds));
  if (player > 0) kill(player, SIGTERM);
  run_program::Finish(player, std::chrono::seconds(10));
  beside.join();
  const double rate = clocks.SinceThen();

  std::vector<double> lateMs;
  for (const int64_t ns : bare.lateNs) lateMs.push_back(static_cast<double>(ns) / 1e6);
  wakeSpread = lateMs.empty() ? 0 : Percentile(lateMs, 0.99) - Percentile(lateMs, 0.5);

  std::vector<double> offsets;
  for (size_t k = 0; k < moments.size(); ++k) {
    offsets.push_back(rate * static_cast<double>(moments[k] - moments[0]) / 1000.0 - kStepMs * static_cast<double>(k));
  }
  const double latency = offsets.empty() ? 0 : Percentile(offsets, 0.5);
  std::vector<double> errors;
  for (const double offset : offsets) errors.push_back(std::abs(offset - latency));
  Figures figures = Spread(errors);
  figures.xruns = receiver.Xruns() - xruns;
  return figures;
}

void Print(const char* what, const Figures& figures, size_t messages) {
  std::printf("%s  %zu/%zu messages  frame time against due time p50 %.3f ms  p99 %.3f ms  max %.3f ms  "
              "(server xruns: %u)\n",
              what, figures.messages, messages, figures.p50, figures.p99, figures.max, figures.xruns);
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const size_t clicks = ByMode<size_t>(24, 400);
  const size_t messages = 2 * clicks;

  std::string error;
  // The server runs realtime, as a musician's does: a loaded machine then delays the
  // graph's cycles far less, and the figures are the port's own.
  const auto server = jack_graph::Server::Start(error, kPeriod, std::chrono::seconds(10),
                                                jack_graph::Server::Scheduling::kRealtime);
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

  const Figures port = PortRun(*receiver, messages);
  double spread = 0;
  const Figures song = SongRun(*receiver, clicks, spread);
  const double songTarget = std::max(kP99TargetMs, spread);

  std::printf("click track: %zu messages %.1f ms apart into a JACK port (%u frames a period at %u Hz: a fixed "
              "latency of %.2f ms)\n",
              messages, kStepMs, kPeriod, rate, 1000.0 * kPeriod / rate);
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    double minute = 0;
    if (std::fscanf(load, "%lf", &minute) == 1) std::printf("load average over the last minute: %.2f\n", minute);
    std::fclose(load);
  }
  Print("the port, from each write:       ", port, messages);
  Print("melodeck, from the song's grid:  ", song, messages);
  std::printf("the machine's wake-ups beside melodeck stray by %.2f ms (p99); targets p99 within %.2f ms (the port), "
              "%.2f ms (melodeck)\n",
              spread, kP99TargetMs, songTarget);
  const bool met = port.messages == messages && port.p99 <= kP99TargetMs && song.messages == messages &&
                   song.p99 <= songTarget;
  std::printf("every message, on time: %s\n", Verdict(met));
  return Outcome(met);
}

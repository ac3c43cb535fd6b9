// A JACK port's timing inside the graph, on a private JACK server with the dummy driver and
// a receiving client that notes each message's frame and that frame's moment: the moment
// the server began the cycle that carries it plus its place in the period. Two click
// tracks (a woodblock note on and off every 62.5 ms) play at once into jack:receiver:in:
// - melodeck plays one as a song through its port, and each moment is compared with the
//   message's due time on the song's grid once the one constant latency (the port's
//   period, the player's start) is taken away;
// - beside it a bare loop of this program sleeps to every point of a grid of its own and
//   writes the other track's next message through a port of its own, noting the server's
//   clock at each write. Its moments give two lines: the port's placement, each moment
//   against its write's plus the fixed latency of one period; and the machine's own
//   wake-ups through the same graph, each moment against the grid as melodeck's are.
// A message is written when its writer wakes, and it goes out late when the server's cycle
// that carries it began late, so the second line is what the machine gives a program that
// does nothing but wake and write. The server's clock runs at the system's raw rate, the
// grids at the system clock's: the moments are taken at the latter's rate. The server's
// xruns (cycles it ran later than a period) are printed beside.
//
// Target: every message received; the port's placement p99 within 1 ms; melodeck's p99
// within 1 ms of the bare loop's (the sequencer counts whole milliseconds).
//   jack_timing_bench [--short]   --short plays 3 s instead of 50 and gives no verdict
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
constexpr double kTargetMs = 1.0;
constexpr double kStartSeconds = 3;   // the player's start
constexpr jack_nframes_t kPeriod = 256;
constexpr uint8_t kSongNote = 0x4C;   // melodeck's clicks
constexpr uint8_t kBareNote = 0x4D;   // the bare loop's

// The k-th message of a click track: a note on, then its note off.
std::vector<uint8_t> Click(size_t k, uint8_t note) {
  return k % 2 == 0 ? std::vector<uint8_t>{0x99, note, 0x7F} : std::vector<uint8_t>{0x89, note, 0x00};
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

bool IsClick(const jack_graph::Event& event, uint8_t note) {
  return event.bytes.size() == 3 && (event.bytes[0] == 0x99 || event.bytes[0] == 0x89) && event.bytes[1] == note;
}

std::vector<jack_graph::Event> Clicks(const std::vector<jack_graph::Event>& events, uint8_t note) {
  std::vector<jack_graph::Event> clicks;
  std::copy_if(events.begin(), events.end(), std::back_inserter(clicks),
               [note](const jack_graph::Event& event) { return IsClick(event, note); });
  return clicks;
}

struct Figures {
  size_t messages = 0;
  double p50 = 0, p99 = 0, max = 0;  // ms from the due time, the fixed latency taken away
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

// Each moment against a grid from the first: the k-th message is due k steps after it, the
// median offset (the constant latency) taken away.
Figures FromGrid(const std::vector<jack_graph::Event>& clicks, double rate) {
  std::vector<double> offsets;
  for (size_t k = 0; k < clicks.size(); ++k) {
    offsets.push_back(rate * static_cast<double>(clicks[k].usecs - clicks[0].usecs) / 1000.0 -
                      kStepMs * static_cast<double>(k));
  }
  const double latency = offsets.empty() ? 0 : Percentile(offsets, 0.5);
  std::vector<double> errors;
  for (const double offset : offsets) errors.push_back(std::abs(offset - latency));
  return Spread(errors);
}

// Each moment against its write's one period later.
Figures FromEachWrite(const std::vector<jack_graph::Event>& clicks, const std::vector<jack_time_t>& written) {
  std::vector<double> errors;
  for (size_t k = 0; k < std::min(clicks.size(), written.size()); ++k) {
    const auto late = static_cast<int64_t>(clicks[k].usecs - clicks[k].periodUsecs - written[k]);
    errors.push_back(std::abs(static_cast<double>(late) / 1000.0));
  }
  Figures figures = Spread(errors);
  figures.messages = clicks.size();
  return figures;
}

// The bare loop: sleeps to every point of its grid and writes the next click through COM1
// routed to `target`, noting the server's clock at each write. Answers those moments (none
// when the port does not open).
std::vector<jack_time_t> WriteOnAGrid(const std::string& target, size_t messages, double afterSeconds) {
  setenv("CE_COM1", ("jack:" + target).c_str(), 1);
  HANDLE port = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  unsetenv("CE_COM1");
  if (port == INVALID_HANDLE_VALUE) return {};
  std::vector<jack_time_t> written;
  const int64_t start = Nanoseconds(CLOCK_MONOTONIC) + static_cast<int64_t>(afterSeconds * 1e9);
  for (size_t k = 0; k < messages; ++k) {
    const int64_t due = start + static_cast<int64_t>(kStepMs * 1e6 * static_cast<double>(k));
    const timespec until{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    const std::vector<uint8_t> bytes = Click(k, kBareNote);
    written.push_back(jack_get_time());
    DWORD done = 0;
    WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  }
  CloseHandle(port);
  return written;
}

// The server's clock (the system's raw clock) against the system clock that the grids run
// on: how many of the latter's microseconds pass in one of the former's.
struct ClockRate {
  jack_time_t server = jack_get_time();
  int64_t system = Nanoseconds(CLOCK_MONOTONIC);
  double SinceThen() const {
    return static_cast<double>(Nanoseconds(CLOCK_MONOTONIC) - system) / 1000.0 /
           static_cast<double>(jack_get_time() - server);
  }
};

struct Run {
  Figures song, bare, port;
  uint32_t xruns = 0;
};

// melodeck plays its track while the bare loop writes its own, from the player's start on.
Run PlayBoth(jack_graph::Receiver& receiver, size_t messages) {
  const std::string song = ClickTrack(messages / 2);
  const double seconds = kStepMs * static_cast<double>(messages) / 1000.0;
  const uint32_t xruns = receiver.Xruns();
  const ClockRate clocks;
  std::vector<jack_time_t> written;
  std::thread bare([&] { written = WriteOnAGrid(receiver.PortName(), messages, kStartSeconds); });
  const int player = sound_server::StartPlayer(MELODECK, song, "jack:" + receiver.PortName(), "");
  const auto all = [messages](const std::vector<jack_graph::Event>& events) {
    return Clicks(events, kSongNote).size() >= messages && Clicks(events, kBareNote).size() >= messages;
  };
  const std::vector<jack_graph::Event> events =
      receiver.TakeUntil(all, std::chrono::milliseconds(static_cast<int>(1000 * (kStartSeconds + seconds + 30))));
  if (player > 0) kill(player, SIGTERM);
  run_program::Finish(player, std::chrono::seconds(10));
  bare.join();
  const double rate = clocks.SinceThen();

  Run run;
  run.song = FromGrid(Clicks(events, kSongNote), rate);
  run.bare = FromGrid(Clicks(events, kBareNote), rate);
  run.port = FromEachWrite(Clicks(events, kBareNote), written);
  run.xruns = receiver.Xruns() - xruns;
  return run;
}

void Print(const char* what, const Figures& figures, size_t messages) {
  std::printf("%s  %zu/%zu messages  frame time against due time p50 %.3f ms  p99 %.3f ms  max %.3f ms\n", what,
              figures.messages, messages, figures.p50, figures.p99, figures.max);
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

  const Run run = PlayBoth(*receiver, messages);
  const double songTarget = run.bare.p99 + kTargetMs;

  std::printf("two click tracks at once: %zu messages each %.1f ms apart into a JACK port (%u frames a period at "
              "%u Hz: a fixed latency of %.2f ms)\n",
              messages, kStepMs, kPeriod, rate, 1000.0 * kPeriod / rate);
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    double minute = 0;
    if (std::fscanf(load, "%lf", &minute) == 1) std::printf("load average over the last minute: %.2f\n", minute);
    std::fclose(load);
  }
  Print("melodeck, from the song's grid:          ", run.song, messages);
  Print("a bare loop, from its own grid:          ", run.bare, messages);
  Print("the port, from each of the loop's writes:", run.port, messages);
  std::printf("the server ran late %u times (xruns); targets p99 within %.2f ms (the port), %.2f ms (melodeck)\n",
              run.xruns, kTargetMs, songTarget);
  const bool met = run.song.messages == messages && run.bare.messages == messages && run.port.p99 <= kTargetMs &&
                   run.song.p99 <= songTarget;
  std::printf("every message, on time: %s\n", Verdict(met));
  return Outcome(met);
}

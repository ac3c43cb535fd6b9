#include "timed_playback.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "engine/player.h"
#include "playlist/playlist.h"
#include "sandbox.h"
#include "shell/display_panel.h"
#include "shell/main_window.h"
#include "shell/settings_key.h"

namespace {

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Arrival {
  int64_t at;  // CLOCK_MONOTONIC nanoseconds
  std::string line;
};

// Reads capture lines from the FIFO until told to stop, stamping each as it arrives.
class CaptureReader {
 public:
  explicit CaptureReader(const std::string& fifo) {
    // Opened read-write so the endpoint's open does not wait and reads never see an end.
    fd_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) std::abort();
    thread_ = std::thread([this] { Run(); });
  }
  ~CaptureReader() { close(fd_); }

  std::vector<Arrival> Finish() {
    stop_ = true;
    thread_.join();
    return std::move(arrivals_);
  }

 private:
  void Run() {
    std::string pending;
    char buffer[65536];
    while (!stop_) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      const int64_t at = Nanoseconds(CLOCK_MONOTONIC);
      if (got <= 0) continue;
      pending.append(buffer, static_cast<size_t>(got));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        arrivals_.push_back({at, pending.substr(0, end)});
      }
      // The rest of a burst is read in one go a little later, rather than each write waking
      // this thread: the stamps err late by at most this pause, never early.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<Arrival> arrivals_;
};


// A player over a saved song whose "COM1:" goes to the endpoint `spec`.
struct Rig {
  Rig(const smf::File& song, const std::string& spec) {
    setenv("CE_COM1", spec.c_str(), 1);
    SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
    smf::Save(sandbox::HostPath("song.mid"), smf::Build(song));
    player.SetCurrentPath(sandbox::DevicePath("song.mid").c_str());
  }
  MainWindow window;
  DisplayPanel panel;
  Playlist list;
  Player player{window, panel, list};
};

}  // namespace

void PreferMemoryFolder() {
  struct stat folder {};
  if (stat("/dev/shm", &folder) == 0 && S_ISDIR(folder.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
}

double CpuShareOnRealClock(const smf::File& song, double seconds) {
  const std::string capture = sandbox::HostPath("capture.txt");
  unlink(capture.c_str());
  Rig rig(song, "capture:" + capture);
  if (!rig.player.StartPlayback()) std::abort();
  const int64_t cpuStart = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wallStart = Nanoseconds(CLOCK_MONOTONIC);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int64_t cpuUsed = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  const int64_t wallUsed = Nanoseconds(CLOCK_MONOTONIC) - wallStart;
  rig.player.StopPlayback();
  return static_cast<double>(cpuUsed) / static_cast<double>(wallUsed);
}

PlaybackFigures PlayOnRealClock(const smf::File& song, const std::vector<DueWrite>& expected, double seconds) {
  const std::string fifo = sandbox::HostPath("capture.fifo");
  unlink(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) std::abort();
  Rig rig(song, "capture:" + fifo);

  CaptureReader reader(fifo);
  PlaybackFigures figures;
  if (!rig.player.StartPlayback()) std::abort();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int64_t stopAt = Nanoseconds(CLOCK_MONOTONIC);
  rig.player.StopPlayback();
  const std::vector<Arrival> arrivals = reader.Finish();

  // The writes made while playing, with the millisecond counter of each.
  struct Received {
    int64_t at;
    uint32_t tick;
    const DueWrite* due;
  };
  std::vector<Received> received;
  for (const Arrival& arrival : arrivals) {
    if (arrival.at > stopAt || received.size() + figures.mismatches >= expected.size()) break;
    std::istringstream fields(arrival.line);
    uint32_t tick = 0;
    std::string hex;
    fields >> tick;
    std::getline(fields >> std::ws, hex);
    const DueWrite& due = expected[received.size() + figures.mismatches];
    if (hex != due.hex) {
      ++figures.mismatches;
      continue;
    }
    received.push_back({arrival.at, tick, &due});
  }
  if (received.empty()) return figures;

  // The counter at the thread's start: no write can be earlier than its step allows, and
  // the earliest ones are on time to the millisecond.
  int64_t start = INT64_MAX;
  for (const Received& r : received) {
    start = std::min<int64_t>(start, static_cast<int32_t>(r.tick - r.due->step - 1 - received.front().tick));
  }
  // The counter is CLOCK_MONOTONIC in milliseconds cut to 32 bits; put back the high bits.
  const int64_t firstMs = stopAt / 1'000'000 - static_cast<uint32_t>(static_cast<uint32_t>(stopAt / 1'000'000) -
                                                                       received.front().tick);
  for (const Received& r : received) {
    const int64_t dueAt = (firstMs + start + r.due->step + 1) * 1'000'000;
    figures.latenessMs.push_back(static_cast<double>(r.at - dueAt) / 1e6);
  }
  return figures;
}

double ShareWithin(const std::vector<double>& values, double limit) {
  if (values.empty()) return 0;
  const auto within = std::count_if(values.begin(), values.end(), [limit](double v) { return v <= limit; });
  return static_cast<double>(within) / static_cast<double>(values.size());
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  const auto rank = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(rank), values.end());
  return values[rank];
}

const char* Verdict(bool met) { return met ? "yes" : "NO"; }

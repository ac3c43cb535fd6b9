// A private PulseAudio server for tests and benchmarks: one null sink, reached only through
// its own socket in a fresh runtime folder, and recordings of that sink's monitor. While a
// server runs, PULSE_SERVER points this process and the programs it starts at it.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sound_server {

constexpr int kRate = 44100;  // the sink's rate; two channels of 16-bit samples

class Server {
 public:
  // Starts the server and waits until its socket answers (at most `timeout`). Null, with the
  // reason in `error`, when it is not installed or does not answer.
  static std::unique_ptr<Server> Start(std::string& error,
                                       std::chrono::seconds timeout = std::chrono::seconds(10));
  // Ends the server and removes its folder.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& folder() const { return folder_; }

  // Kills the server at once, as a crash does (its clients see the connection drop), and
  // starts it again on the same socket; false, with the reason in `error`, when it does not
  // answer again.
  bool Kill();
  bool Restart(std::string& error, std::chrono::seconds timeout = std::chrono::seconds(10));

 private:
  Server(int pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {}
  bool Launch(std::string& error, std::chrono::seconds timeout);
  int pid_;
  std::string folder_;
};

// A stream of silence played into the sink for as long as it lives, so that the sink runs
// steadily and its monitor delivers every frame at its moment.
class SilentStream {
 public:
  // Null when the player does not start.
  static std::unique_ptr<SilentStream> Start(const Server& server);
  ~SilentStream();
  SilentStream(const SilentStream&) = delete;
  SilentStream& operator=(const SilentStream&) = delete;

 private:
  explicit SilentStream(int pid) : pid_(pid) {}
  int pid_;
};

// Records the sink's monitor from the moment Start returns.
class Recording {
 public:
  // Null when the recorder does not start or delivers nothing within `timeout`. The recorder
  // takes frames from the server `latency` at a time.
  static std::unique_ptr<Recording> Start(const Server& server,
                                          std::chrono::seconds timeout = std::chrono::seconds(10),
                                          std::chrono::milliseconds latency = std::chrono::milliseconds(200));
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // How long the recording is so far; cheap enough to poll.
  double Seconds() const;
  // The interleaved left/right samples recorded so far.
  std::vector<int16_t> Samples() const;
  // Ends the recording; answers all its samples.
  std::vector<int16_t> Stop();

 private:
  Recording(int pid, std::string path) : pid_(pid), path_(std::move(path)) {}
  int pid_;
  std::string path_;
};

// Places a recording's frames on the steady clock by their arrival: a thread notes the
// recording's length every millisecond. Frame f arrived no later than the first note that
// counts past it, and the recorder delays every frame alike, so the earliest of (note's time
// less its length's time) is the moment of frame 0, later than the sound by the recorder's
// own constant delay.
class ArrivalClock {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ArrivalClock(const Recording& recording);
  ~ArrivalClock();
  ArrivalClock(const ArrivalClock&) = delete;
  ArrivalClock& operator=(const ArrivalClock&) = delete;

  Clock::time_point FrameTime(size_t frame) const;
  // The first frame at or after `moment` (frames before the recording's start count from 0).
  size_t FrameAt(Clock::time_point moment) const;

 private:
  void Note();

  const Recording& recording_;
  mutable std::mutex mutex_;
  Clock::time_point origin_ = Clock::time_point::max();
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Starts the player headless on `song` with COM1: sounding to `endpoint` ("synth",
// "synth:FILE.wav"), message boxes answered, and the script's actions (none when empty);
// answers its process id.
// The state lies in the test's sandbox.
int StartPlayer(const std::string& player, const std::string& song, const std::string& endpoint,
                const std::string& script);
// The same, waiting for the end: its exit code (-1 when it had to be killed after `timeout`).
int RunPlayer(const std::string& player, const std::string& song, const std::string& endpoint,
              const std::string& script, std::chrono::seconds timeout = std::chrono::seconds(60));

// The interleaved samples of a 16-bit stereo PCM WAV file at 44.1 kHz; none when the file is
// not one.
std::vector<int16_t> ReadWav(const std::string& path);

// Root mean square of both channels of interleaved samples between two times in seconds.
double Rms(const std::vector<int16_t>& samples, double from, double to);

}  // namespace sound_server

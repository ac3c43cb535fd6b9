// A private PulseAudio server for tests and benchmarks: one null sink, reached only through
// its own socket in a fresh runtime folder, and recordings of that sink's monitor. While a
// server runs, PULSE_SERVER points this process and the programs it starts at it.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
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

 private:
  Server(int pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {}
  int pid_;
  std::string folder_;
};

// Records the sink's monitor from the moment Start returns.
class Recording {
 public:
  // Null when the recorder does not start or delivers nothing within `timeout`.
  static std::unique_ptr<Recording> Start(const Server& server,
                                          std::chrono::seconds timeout = std::chrono::seconds(10));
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

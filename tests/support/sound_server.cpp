/*
 * Runs PulseAudio as a child in a fresh /tmp folder and points clients at it through environment
 * variables, then uses pacat and parec against its null sink. Server::Start sets the variables
 * before Launch spawns the server. A Recording has parec write the sink's monitor into a raw file
 * in that folder, which Seconds and Samples read again as it grows. ArrivalClock polls a
 * Recording's length on its own thread to map frames to steady-clock times. Children are ended by
 * a signal through End, which waits up to kEndTimeout.
 */
#include "sound_server.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "run_program.h"
#include "sandbox.h"

namespace sound_server {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSink = "melodeck_test";
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kEndTimeout = std::chrono::seconds(10);

// waitpid with WNOHANG returns 0 while the child has not changed state. An exited child is reaped
// by this call, and an error (-1) also counts as not running.
bool Running(int pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Whether a server listens on the socket at `path`.
bool Answers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that fills sun_path would leave no room for the terminating zero copied below, so it
  // reports no server.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // A missing or unreadable file counts as size 0, so pollers treat it as still empty.
  return error ? 0 : size;
}

// The whole file in one read; recordings are read again and again while they grow.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes(FileSize(path));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The buffer is sized before the read. If the file grows meanwhile, only the earlier size is
  // read; if it shrinks, gcount trims the buffer to the bytes actually read.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  return bytes;
}

// Polls `ready` until it holds, the child ends or the time is up.
template <typename Ready>
bool WaitFor(int pid, std::chrono::seconds timeout, Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    // A child that has exited ends the wait at once instead of running to the deadline. The check
    // comes after ready(), so a condition met as the child dies still counts.
    if (!Running(pid) || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

// Ends a child with `signal`, killing it when it lingers.
void End(int pid, int signal) {
  kill(pid, signal);
  run_program::Finish(pid, kEndTimeout);
}

}  // namespace

std::unique_ptr<Server> Server::Start(std::string& error, std::chrono::seconds timeout) {
  // mkdtemp fills in the XXXXXX in place, so `pattern` then holds the new folder's path.
  char pattern[] = "/tmp/melodeck-sound.XXXXXX";
  if (!mkdtemp(pattern)) {
    error = "no temporary folder";
    return nullptr;
  }
  const std::string folder = pattern;
  // The server keeps its runtime files and state in the folder; clients reach it by the socket.
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("PULSE_STATE_PATH", (folder + "/state").c_str(), 1);
  // The same socket path, folder + "/native", that Launch passes to the native protocol module.
  setenv("PULSE_SERVER", ("unix:" + folder + "/native").c_str(), 1);
  // pid -1 until Launch. If Launch fails, the destructor still ends any child it started, unsets
  // PULSE_SERVER and removes the folder.
  std::unique_ptr<Server> server(new Server(-1, folder));
  if (!server->Launch(error, timeout)) return nullptr;
  return server;
}

bool Server::Launch(std::string& error, std::chrono::seconds timeout) {
  const std::string socket = folder_ + "/native";
  // The exit options keep the server alive with no clients. The null sink's rate and two channels
  // match kRate and the four-byte frames used below.
  pid_ = run_program::Start({"pulseaudio", "--daemonize=no", "--disallow-exit", "-n", "--exit-idle-time=-1",
                             "--use-pid-file=no", "--disable-shm=yes", "--log-target=file:" + folder_ + "/server.log",
                             "--load=module-null-sink sink_name=" + std::string(kSink) + " rate=44100 channels=2",
                             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
  if (pid_ <= 0) {
    error = "pulseaudio is not installed (tools/install-deps installs it)";
    return false;
  }
  if (!WaitFor(pid_, timeout, [&] { return Answers(socket); })) {
    std::ifstream log(folder_ + "/server.log");
    // The whole server log goes into `error`.
    error = "the sound server did not answer: " + std::string(std::istreambuf_iterator<char>(log), {});
    return false;
  }
  return true;
}

bool Server::Kill() {
  if (pid_ <= 0) return false;
  // SIGKILL gives clients no orderly close. pid_ becomes -1 so that Restart and the destructor
  // send no further signal.
  End(pid_, SIGKILL);
  pid_ = -1;
  return true;
}

bool Server::Restart(std::string& error, std::chrono::seconds timeout) {
  // Relaunches in the same folder; the variables set by Start still name the same socket.
  if (pid_ > 0) End(pid_, SIGKILL);
  return Launch(error, timeout);
}

Server::~Server() {
  if (pid_ > 0) End(pid_, SIGTERM);
  // Only PULSE_SERVER is unset; XDG_RUNTIME_DIR and PULSE_STATE_PATH keep naming the removed
  // folder.
  unsetenv("PULSE_SERVER");
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::unique_ptr<SilentStream> SilentStream::Start(const Server&) {
  // /dev/zero never runs out, so pacat plays silence until it is signalled.
  const int pid = run_program::Start({"pacat", "--playback", "--device=" + std::string(kSink), "--format=s16le",
                                      "--rate=44100", "--channels=2", "--raw", "--latency-msec=50", "/dev/zero"});
  if (pid <= 0) return nullptr;
  return std::unique_ptr<SilentStream>(new SilentStream(pid));
}

SilentStream::~SilentStream() { End(pid_, SIGTERM); }

std::unique_ptr<Recording> Recording::Start(const Server& server, std::chrono::seconds timeout,
                                            std::chrono::milliseconds latency) {
  // The counter is shared by the whole process, so each recording gets its own file name, even
  // within one server folder.
  static int recordings = 0;
  const std::string path = server.folder() + "/monitor-" + std::to_string(++recordings) + ".raw";
  const int pid = run_program::Start({"parec", "--device=" + std::string(kSink) + ".monitor", "--format=s16le",
                                      "--rate=44100", "--channels=2", "--raw",
                                      "--latency-msec=" + std::to_string(latency.count()), path});
  if (pid <= 0) return nullptr;
  // Built before the wait, so when the wait fails, its destructor stops parec and removes the
  // file.
  std::unique_ptr<Recording> recording(new Recording(pid, path));
  if (!WaitFor(pid, timeout, [&] { return FileSize(path) > 0; })) return nullptr;
  return recording;
}

Recording::~Recording() {
  if (pid_ > 0) End(pid_, SIGINT);
  std::error_code ignored;
  fs::remove(path_, ignored);
}

std::vector<int16_t> Recording::Stop() {
  // SIGINT lets parec end. pid_ becomes -1 so the destructor sends no second signal but still
  // removes the file.
  End(pid_, SIGINT);
  pid_ = -1;
  return Samples();
}

// Four bytes per frame: 176400 bytes are 1.0 s.
double Recording::Seconds() const { return static_cast<double>(FileSize(path_)) / (4.0 * kRate); }

std::vector<int16_t> Recording::Samples() const {
  const std::vector<char> bytes = ReadAll(path_);
  std::vector<int16_t> samples(bytes.size() / 2);
  // A trailing odd byte is dropped. The bytes are copied in host order, which matches s16le on a
  // little-endian host.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

ArrivalClock::ArrivalClock(const Recording& recording) : recording_(recording) {
  // Notes once before the thread starts, so origin_ is set by the time the constructor returns.
  Note();
  thread_ = std::thread([this] {
    while (!stopping_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the pace of the notes
      Note();
    }
  });
}

ArrivalClock::~ArrivalClock() {
  stopping_ = true;
  thread_.join();
}

void ArrivalClock::Note() {
  const Clock::time_point now = Clock::now();
  const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(recording_.Seconds()));
  std::lock_guard lock(mutex_);
  // Keeps the earliest estimate. A note at 1.000 s with 0.200 s recorded gives 0.800 s; a later
  // one at 1.005 s with the same length gives 0.805 s, and the minimum stays 0.800 s.
  origin_ = std::min(origin_, now - length);
}

ArrivalClock::Clock::time_point ArrivalClock::FrameTime(size_t frame) const {
  std::lock_guard lock(mutex_);
  return origin_ + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(static_cast<double>(frame) / kRate));
}

size_t ArrivalClock::FrameAt(Clock::time_point moment) const {
  std::lock_guard lock(mutex_);
  const double seconds = std::chrono::duration<double>(moment - origin_).count();
  // ceil picks the first frame at or after the moment: 0.0100001 s gives 441.0004, so frame 442.
  // Moments at or before the origin give frame 0.
  return seconds <= 0 ? 0 : static_cast<size_t>(std::ceil(seconds * kRate));
}

int StartPlayer(const std::string& player, const std::string& song, const std::string& endpoint,
                const std::string& script) {
  const std::string scriptPath = sandbox::HostPath("sound-script.txt");
  // The script file is written even when empty; CE_SCRIPT names it only when the script is not
  // empty.
  std::ofstream(scriptPath) << script;
  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_MESSAGEBOX", "auto", 1);
  setenv("CE_COM1", endpoint.c_str(), 1);
  if (script.empty()) {
    unsetenv("CE_SCRIPT");
  } else {
    setenv("CE_SCRIPT", scriptPath.c_str(), 1);
  }
  return run_program::Start({player, song});
}

int RunPlayer(const std::string& player, const std::string& song, const std::string& endpoint,
              const std::string& script, std::chrono::seconds timeout) {
  return run_program::Finish(StartPlayer(player, song, endpoint, script), timeout);
}

std::vector<int16_t> ReadWav(const std::string& path) {
  const std::vector<char> file = ReadAll(path);
  const auto get32 = [&](size_t at) {
    uint32_t value = 0;
    // Builds the value from the highest byte down, which reads a little-endian word.
    for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<uint8_t>(file[at + i]);
    return value;
  };
  // Each constant packs two adjacent 16-bit WAV fields read as one word: format 1 with 2 channels
  // at offset 20, block size 4 with 16 bits at offset 32. The data is assumed to start at byte 44.
  constexpr uint32_t kStereoPcm = 0x00020001, kFrame16 = 0x00100004;
  if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) != 0 || get32(20) != kStereoPcm ||
      get32(24) != static_cast<uint32_t>(kRate) || get32(32) != kFrame16) {
    return {};
  }
  // The declared data length is capped by the bytes present, so a truncated file gives what it
  // holds.
  const size_t bytes = std::min<size_t>(get32(40), file.size() - 44);
  std::vector<int16_t> samples(bytes / 2);
  std::memcpy(samples.data(), file.data() + 44, samples.size() * 2);
  return samples;
}

double Rms(const std::vector<int16_t>& samples, double from, double to) {
  const auto index = [&](double seconds) {
    // Seconds become frames, times two for the interleaved channels: 0.5 s gives 22050 frames,
    // index 44100. Negative times clamp to 0, and late times clamp to the end.
    return std::min(samples.size(), static_cast<size_t>(std::max(0.0, seconds) * kRate) * 2);
  };
  const size_t begin = index(from), end = index(to);
  // An empty or reversed range gives 0 rather than dividing by zero.
  if (begin >= end) return 0;
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

}  // namespace sound_server

/*
 * Starts a private JACK server on the dummy driver and joins it with a receiving MIDI client.
 * Server::Start spawns jackd under a unique name, points JACK_DEFAULT_SERVER at it so later
 * clients in this process reach it, and polls until a probe client can join. Receiver's process
 * callback runs on JACK's thread and copies each incoming event, behind a Header, into a ring
 * buffer; Take drains that buffer on the caller's thread. Hex turns the taken events' bytes into
 * text for comparison.
 */
#include "jack_graph.h"

#include <fcntl.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include "run_program.h"

extern char** environ;

namespace jack_graph {
namespace {

// When a cycle's events do not fit, the rest of that cycle's events are dropped.
constexpr size_t kRingBytes = 1 << 20;
// How long Kill waits for jackd to end after SIGTERM.
constexpr auto kEndTimeout = std::chrono::seconds(10);

// Written into the ring before each event's bytes: usecs is the event's estimated time,
// periodUsecs the cycle's length, offset the frame within the cycle, and size how many bytes
// follow.
struct Header {
  jack_time_t usecs;
  jack_time_t periodUsecs;
  jack_nframes_t offset;
  uint32_t size;
};

// Starts jackd with its chatter on stdout and stderr dropped.
int StartQuietly(std::vector<std::string> arguments) {
  // argv points into the strings held by `arguments`, which live until the spawn returns. The
  // terminating null is what posix_spawnp requires.
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

void Quiet(const char*) {}
void Loud(const char* message) { std::fprintf(stderr, "jack: %s\n", message); }

// waitpid with WNOHANG answers 0 only while the child has not exited; an exited child is reaped by
// this call.
bool Running(int pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

}  // namespace

std::unique_ptr<Server> Server::Start(std::string& error, jack_nframes_t period, std::chrono::seconds timeout,
                                      Scheduling scheduling) {
  // The counter gives each server in one process its own name, for example "melodeck-test-1234-0"
  // and then "-1".
  static std::atomic<int> started{0};
  const std::string name = "melodeck-test-" + std::to_string(getpid()) + "-" + std::to_string(started++);
  // Set before spawning, so the probe and every client opened later in this process find this
  // server.
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  // Synchronous: every cycle waits for every client, so a loaded machine delays the graph
  // instead of skipping a client's cycle and losing its events.
  const char* realtime = scheduling == Scheduling::kRealtime ? "--realtime" : "--no-realtime";
  const int pid = StartQuietly({"jackd", realtime, "--sync", "--name", name, "-d", "dummy", "-r", "48000", "-p",
                                std::to_string(period)});
  if (pid <= 0) {
    error = "jackd is not installed (tools/install-deps installs jackd2)";
    return nullptr;
  }
  // The Server is made before the wait, so each early return destroys it, which kills jackd and
  // cleans up.
  std::unique_ptr<Server> server(new Server(pid, name, period));
  // Ready once a client can join; the failed attempts before then say nothing.
  jack_set_error_function(Quiet);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  jack_client_t* probe = nullptr;
  // The loop ends when a probe joins, when jackd has exited, or when the timeout passes.
  while (!probe && Running(pid) && std::chrono::steady_clock::now() < deadline) {
    jack_status_t status;
    probe = jack_client_open("probe", JackNoStartServer, &status);
    if (!probe) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the server
  }
  jack_set_error_function(Loud);
  if (!probe) {
    error = "the JACK server did not answer";
    return nullptr;
  }
  jack_client_close(probe);
  return server;
}

Server::~Server() {
  Kill();
  unsetenv("JACK_DEFAULT_SERVER");
  // A client still open when its server died leaves its semaphore behind; nobody else
  // will ever use one that names this server.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    const std::string file = entry.path().filename();
    // Only semaphores whose file names contain "_<name>_" are removed.
    if (file.starts_with("jack_sem.") && file.find("_" + name_ + "_") != std::string::npos) {
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

void Server::Kill() {
  // A pid of -1 after the first call makes Kill do nothing when called again, as the destructor
  // does.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  run_program::Finish(pid_, kEndTimeout);
  pid_ = -1;
}

std::unique_ptr<Receiver> Receiver::Start(const std::string& clientName) {
  jack_status_t status;
  jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!client) return nullptr;
  // If registration, a callback or activation fails, the unique_ptr's destructor closes the client
  // and frees the ring.
  std::unique_ptr<Receiver> receiver(new Receiver(client, jack_ringbuffer_create(kRingBytes)));
  receiver->port_ = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!receiver->port_ || jack_set_process_callback(client, Process, receiver.get()) != 0 ||
      jack_set_xrun_callback(client, Xrun, receiver.get()) != 0 || jack_activate(client) != 0) {
    return nullptr;
  }
  return receiver;
}

Receiver::~Receiver() {
  jack_client_close(client_);
  jack_ringbuffer_free(ring_);
}

std::string Receiver::PortName() const { return jack_port_name(port_); }
jack_nframes_t Receiver::SampleRate() const { return jack_get_sample_rate(client_); }

// The cycle's start is estimated as now minus the frames since that start, in microseconds. At
// 48000 Hz framesPerUsec is 0.048, so 96 frames puts the start 2000 µs back, and an event at frame
// 48 gets began + 1000 µs.
int Receiver::Process(jack_nframes_t frames, void* self) {
  auto& receiver = *static_cast<Receiver*>(self);
  const double framesPerUsec = receiver.SampleRate() / 1e6;
  const jack_time_t began =
      jack_get_time() - static_cast<jack_time_t>(jack_frames_since_cycle_start(receiver.client_) / framesPerUsec);
  // A pending overrun is taken and cleared in one step, and this cycle sleeps that many
  // microseconds.
  if (const int64_t overrun = receiver.overrun_.exchange(0)) {
    std::this_thread::sleep_for(std::chrono::microseconds(overrun));  // the overrun itself
  }
  void* buffer = jack_port_get_buffer(receiver.port_, frames);
  const auto periodUsecs = static_cast<jack_time_t>(frames / framesPerUsec);
  const uint32_t count = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    const Header header{began + static_cast<jack_time_t>(event.time / framesPerUsec), periodUsecs,
                        event.time, static_cast<uint32_t>(event.size)};
    // The space check covers the header and the bytes together, so no header ever stands in the
    // ring without its bytes.
    if (jack_ringbuffer_write_space(receiver.ring_) < sizeof header + event.size) break;
    jack_ringbuffer_write(receiver.ring_, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(receiver.ring_, reinterpret_cast<const char*>(event.buffer), event.size);
  }
  return 0;
}

int Receiver::Xrun(void* self) {
  static_cast<Receiver*>(self)->xruns_.fetch_add(1);
  return 0;
}

// Each header is peeked without being consumed, and the loop stops if its bytes are not all there
// yet, leaving that event for a later Take.
std::vector<Event> Receiver::Take() {
  std::vector<Event> events;
  Header header;
  while (jack_ringbuffer_read_space(ring_) >= sizeof header) {
    jack_ringbuffer_peek(ring_, reinterpret_cast<char*>(&header), sizeof header);
    if (jack_ringbuffer_read_space(ring_) < sizeof header + header.size) break;
    jack_ringbuffer_read_advance(ring_, sizeof header);
    Event event{header.offset, header.usecs, header.periodUsecs, std::vector<uint8_t>(header.size)};
    jack_ringbuffer_read(ring_, reinterpret_cast<char*>(event.bytes.data()), header.size);
    events.push_back(std::move(event));
  }
  return events;
}

std::vector<std::string> Hex(const std::vector<Event>& events) {
  std::vector<std::string> hex;
  for (const Event& event : events) {
    std::string text;
    for (const uint8_t byte : event.bytes) {
      char pair[4];
      // The first byte gets no leading space: {0x90, 0x3C, 0x64} becomes "90 3C 64". pair holds a
      // space, two digits and the terminator.
      std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : " %02X", byte);
      text += pair;
    }
    hex.push_back(text);
  }
  return hex;
}

}  // namespace jack_graph

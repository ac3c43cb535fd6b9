// A private JACK server for tests and benchmarks (the dummy driver, no sound card), and a
// client with one MIDI input port that keeps every event it receives with the moment it sounds.
// While a server runs, JACK_DEFAULT_SERVER names it to this process and the programs it
// starts, so no other server is ever reached.
#pragma once
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace jack_graph {

class Server {
 public:
  // Starts `jackd -d dummy` under a name of its own and waits until a client can join it (at
  // most `timeout`). Null, with the reason in `error`, when it is not installed or does not
  // answer. `Scheduling::kRealtime` runs its cycles as a musician's server does (where the
  // machine does not allow it, jackd goes on without); tests keep the default.
  enum class Scheduling { kNormal, kRealtime };
  static std::unique_ptr<Server> Start(std::string& error, jack_nframes_t period = 256,
                                       std::chrono::seconds timeout = std::chrono::seconds(10),
                                       Scheduling scheduling = Scheduling::kNormal);
  // Ends the server (and so every client of it), waits for it and removes what it left in
  // /dev/shm.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& name() const { return name_; }
  jack_nframes_t period() const { return period_; }
  // Ends the server at once, as a crash would, and waits for it.
  void Kill();

 private:
  Server(int pid, std::string name, jack_nframes_t period) : pid_(pid), name_(std::move(name)), period_(period) {}
  int pid_;
  std::string name_;
  jack_nframes_t period_;
};

// A frame's moment is the moment the server began the cycle that carries it (the server's
// record of it, on the system's clock) plus its place in the period. The server's filtered
// estimate of frame times is not used: it strays by several periods for seconds after the
// server runs late.
struct Event {
  jack_nframes_t offset;  // its place in the period that carries it
  jack_time_t usecs;      // that frame's moment
  jack_time_t periodUsecs;  // how long a period lasts
  std::vector<uint8_t> bytes;
};

// A client "receiver" of the running server with one MIDI input port, "in".
class Receiver {
 public:
  // Null when the server cannot be joined.
  static std::unique_ptr<Receiver> Start(const std::string& clientName = "receiver");
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // The full name of the input port ("receiver:in").
  std::string PortName() const;
  jack_nframes_t SampleRate() const;
  // The cycles the server ran late (its xruns) since the client joined.
  uint32_t Xruns() const { return xruns_.load(); }
  // Makes the client's next cycle take `time` longer, as a client that overruns its period
  // does: the server, which waits for it, runs late.
  void OverrunNextCycle(std::chrono::microseconds time) { overrun_.store(time.count()); }
  // Every event received since the last call, in order.
  std::vector<Event> Take();
  // Takes events until `done` holds for all taken so far or `timeout` passes; answers them all.
  template <typename Done>
  std::vector<Event> TakeUntil(Done done, std::chrono::milliseconds timeout);

 private:
  Receiver(jack_client_t* client, jack_ringbuffer_t* ring) : client_(client), ring_(ring) {}
  static int Process(jack_nframes_t frames, void* self);
  static int Xrun(void* self);

  jack_client_t* client_;
  jack_ringbuffer_t* ring_;
  jack_port_t* port_ = nullptr;
  std::atomic<uint32_t> xruns_{0};
  std::atomic<int64_t> overrun_{0};  // microseconds
};

template <typename Done>
std::vector<Event> Receiver::TakeUntil(Done done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<Event> events;
  while (!done(events) && std::chrono::steady_clock::now() < deadline) {
    for (Event& event : Take()) events.push_back(std::move(event));
    if (!done(events)) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // polling the ring
  }
  return events;
}

// Each event's bytes as hex pairs, as a capture file shows a write: "90 3C 64".
std::vector<std::string> Hex(const std::vector<Event>& events);

}  // namespace jack_graph

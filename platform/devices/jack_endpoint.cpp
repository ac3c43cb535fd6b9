// A JACK MIDI output port: the program becomes a JACK client named after itself with one
// MIDI output port, midi_out, connected at the open to the input port the setting names
// (when it names one). The writer stamps each message with the server's clock at its write
// and hands it to the process callback through a ring buffer; the callback places it one
// period after its write, counted from the moment the server began the period that carries
// it, so the graph hears the song's timing to the frame. That moment is the server's record
// of the cycle's start, not its filtered estimate of the frame times: the estimate strays
// by several periods for seconds after the server runs late, and messages placed by it
// would stray as far.
// The callback takes no lock and allocates nothing. The open never starts a server, and
// writes fail once the server has gone.
#include <errno.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "devices/endpoints.h"
#include "synth/midi_stream.h"

namespace ce::devices {
namespace {

// Room for several seconds of a dense song, or a few long system exclusive messages.
constexpr size_t kRingBytes = 1 << 16;

// What precedes each message's bytes in the ring.
struct Header {
  jack_time_t moment;  // the server's clock at the write
  uint32_t size;
};

class JackEndpoint final : public Endpoint, private synth::MidiSink {
 public:
  static std::unique_ptr<Endpoint> Open(const std::string& target);
  ~JackEndpoint() override;
  JackEndpoint(const JackEndpoint&) = delete;
  JackEndpoint& operator=(const JackEndpoint&) = delete;

  size_t Write(const uint8_t* bytes, size_t count) override;

 private:
  JackEndpoint(jack_client_t* client, jack_ringbuffer_t* ring) : client_(client), ring_(ring) {}

  // The parser's whole messages, each queued as one JACK MIDI event.
  void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) override;
  void SystemExclusive(std::span<const uint8_t> body) override;
  void RealTime(uint8_t byte) override;
  // Builds a record in record_: Begin leaves room for its header, the message's bytes follow,
  // and Queue stamps it and hands it to the ring.
  std::vector<uint8_t>& Begin();
  void Queue();

  static int Process(jack_nframes_t frames, void* self);
  static void Shutdown(void* self);
  void Drain();

  jack_client_t* client_;
  jack_ringbuffer_t* ring_;
  jack_port_t* port_ = nullptr;
  std::mutex mutex_;  // one write at a time through the parser and into the ring
  synth::MidiStreamParser parser_;
  std::vector<uint8_t> record_;  // a message being queued, with its header
  bool refused_ = false;         // a message of this write found no room
  bool queued_ = false;          // anything ever went into the ring
  std::atomic<bool> gone_{false};         // the server shut the client down
  std::atomic<uint32_t> cycles_{0};       // process cycles run
};

std::unique_ptr<Endpoint> JackEndpoint::Open(const std::string& target) {
  jack_status_t status;
  jack_client_t* client = jack_client_open(program_invocation_short_name, JackNoStartServer, &status);
  if (!client) return nullptr;
  jack_ringbuffer_t* ring = jack_ringbuffer_create(kRingBytes);
  if (!ring) {
    jack_client_close(client);
    return nullptr;
  }
  std::unique_ptr<JackEndpoint> endpoint(new JackEndpoint(client, ring));
  endpoint->port_ = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!endpoint->port_ || jack_set_process_callback(client, Process, endpoint.get()) != 0) return nullptr;
  jack_on_shutdown(client, Shutdown, endpoint.get());
  if (jack_activate(client) != 0) return nullptr;
  if (!target.empty()) {
    if (!jack_port_by_name(client, target.c_str())) {
      std::fprintf(stderr, "jack: there is no port \"%s\" to connect midi_out to\n", target.c_str());
      return nullptr;
    }
    const int error = jack_connect(client, jack_port_name(endpoint->port_), target.c_str());
    if (error != 0 && error != EEXIST) {
      std::fprintf(stderr, "jack: midi_out cannot be connected to \"%s\"\n", target.c_str());
      return nullptr;
    }
  }
  return endpoint;
}

// What was written reaches the graph before the client goes: the callback takes the last
// messages, and the cycle that carries them ends, within a bounded wait.
JackEndpoint::~JackEndpoint() {
  Drain();
  jack_client_close(client_);
  jack_ringbuffer_free(ring_);
}

void JackEndpoint::Drain() {
  if (!queued_) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  const auto waitFor = [&](auto done) {
    while (!gone_.load() && !done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  waitFor([&] { return jack_ringbuffer_read_space(ring_) == 0; });
  const uint32_t taken = cycles_.load();
  waitFor([&] { return cycles_.load() - taken >= 2; });
}

size_t JackEndpoint::Write(const uint8_t* bytes, size_t count) {
  if (!bytes || gone_.load()) return 0;
  std::lock_guard lock(mutex_);
  refused_ = false;
  parser_.Feed({bytes, count}, *this);
  return refused_ || gone_.load() ? 0 : count;
}

void JackEndpoint::ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) {
  std::vector<uint8_t>& record = Begin();
  record.push_back(status);
  record.push_back(d1);
  if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) record.push_back(d2);
  Queue();
}

void JackEndpoint::SystemExclusive(std::span<const uint8_t> body) {
  std::vector<uint8_t>& record = Begin();
  record.push_back(0xF0);
  record.insert(record.end(), body.begin(), body.end());
  record.push_back(0xF7);
  Queue();
}

void JackEndpoint::RealTime(uint8_t byte) {
  Begin().push_back(byte);
  Queue();
}

std::vector<uint8_t>& JackEndpoint::Begin() {
  record_.assign(sizeof(Header), 0);
  return record_;
}

// The whole record is copied in before the write pointer moves, so the callback never sees
// half of it.
void JackEndpoint::Queue() {
  const Header header{jack_get_time(), static_cast<uint32_t>(record_.size() - sizeof(Header))};
  std::memcpy(record_.data(), &header, sizeof header);
  jack_ringbuffer_data_t space[2];
  jack_ringbuffer_get_write_vector(ring_, space);
  if (space[0].len + space[1].len < record_.size()) {
    refused_ = true;
    return;
  }
  const size_t first = std::min(space[0].len, record_.size());
  std::memcpy(space[0].buf, record_.data(), first);
  std::memcpy(space[1].buf, record_.data() + first, record_.size() - first);
  std::atomic_thread_fence(std::memory_order_release);
  jack_ringbuffer_write_advance(ring_, record_.size());
  queued_ = true;
}

// Each message written before this period began goes out in it, one period after its write;
// one written earlier than a period before the period began (the server ran late) goes at
// the period's start. A message the period's buffer cannot hold waits for the next period,
// unless it could never fit, and then it is dropped.
int JackEndpoint::Process(jack_nframes_t frames, void* self) {
  auto& endpoint = *static_cast<JackEndpoint*>(self);
  void* buffer = jack_port_get_buffer(endpoint.port_, frames);
  jack_midi_clear_buffer(buffer);
  const double framesPerUsec = jack_get_sample_rate(endpoint.client_) / 1e6;
  const jack_time_t began =
      jack_get_time() - static_cast<jack_time_t>(jack_frames_since_cycle_start(endpoint.client_) / framesPerUsec);
  jack_nframes_t last = 0;
  bool wroteAny = false;
  for (;;) {
    const size_t available = jack_ringbuffer_read_space(endpoint.ring_);
    if (available < sizeof(Header)) break;
    std::atomic_thread_fence(std::memory_order_acquire);
    Header header;
    jack_ringbuffer_peek(endpoint.ring_, reinterpret_cast<char*>(&header), sizeof header);
    if (available < sizeof header + header.size) break;
    if (header.moment >= began) break;  // written in this period: the next one
    const auto age = std::llround(static_cast<double>(began - header.moment) * framesPerUsec);
    const auto offset = std::clamp<int64_t>(static_cast<int64_t>(frames) - age, 0, frames - 1);
    const jack_nframes_t at = std::max(last, static_cast<jack_nframes_t>(offset));
    jack_midi_data_t* event = jack_midi_event_reserve(buffer, at, header.size);
    if (!event && wroteAny) break;
    jack_ringbuffer_read_advance(endpoint.ring_, sizeof header);
    if (event) {
      jack_ringbuffer_read(endpoint.ring_, reinterpret_cast<char*>(event), header.size);
      last = at;
      wroteAny = true;
    } else {
      jack_ringbuffer_read_advance(endpoint.ring_, header.size);
    }
  }
  endpoint.cycles_.fetch_add(1);
  return 0;
}

void JackEndpoint::Shutdown(void* self) {
  static_cast<JackEndpoint*>(self)->gone_.store(true);
}

}  // namespace

std::unique_ptr<Endpoint> OpenJackEndpoint(const std::string& target) {
  return JackEndpoint::Open(target);
}

}  // namespace ce::devices

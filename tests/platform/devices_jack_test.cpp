// A port routed to a JACK MIDI output port (jack:, jack:CLIENT:PORT), against a private JACK
// server with the dummy driver and a receiving client in the same graph.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ce/files.h"
#include "jack_graph.h"

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

class JackEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    server_ = jack_graph::Server::Start(error);
    ASSERT_TRUE(server_) << error;
    receiver_ = jack_graph::Receiver::Start();
    ASSERT_TRUE(receiver_);
  }
  void TearDown() override {
    unsetenv("CE_COM3");
    receiver_.reset();
    server_.reset();
  }
  static HANDLE OpenCom3(const std::string& setting) {
    setenv("CE_COM3", setting.c_str(), 1);
    return CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static bool Write(HANDLE port, const std::vector<uint8_t>& bytes) {
    DWORD done = 0;
    return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  }
  std::vector<jack_graph::Event> TakeEvents(size_t count) {
    return receiver_->TakeUntil([count](const auto& events) { return events.size() >= count; }, 5000ms);
  }
  std::unique_ptr<jack_graph::Server> server_;
  std::unique_ptr<jack_graph::Receiver> receiver_;
};

// Each message leaves as one event, whole, however the writes cut the stream; everything
// written before the close reaches the graph.
TEST_F(JackEndpointTest, MessagesArriveWholeAndInOrderBeforeTheClose) {
  HANDLE port = OpenCom3("jack:" + receiver_->PortName());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  const struct {
    std::vector<std::string> writes;
    std::vector<std::string> events;
  } cases[] = {
      {{"C0 05"}, {"C0 05"}},
      {{"90 3C 64"}, {"90 3C 64"}},
      {{"F0 7E 7F 09 01 F7"}, {"F0 7E 7F 09 01 F7"}},
      {{"B0 07", "64"}, {"B0 07 64"}},                 // split across writes
      {{"90 40 50 40 00"}, {"90 40 50", "90 40 00"}},  // running status
      {{"F0 43 10", "4C 00 00 7E 00 F7"}, {"F0 43 10 4C 00 00 7E 00 F7"}},
      {{"F8"}, {"F8"}},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    for (const std::string& write : c.writes) ASSERT_TRUE(Write(port, Bytes(write))) << write;
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  ASSERT_TRUE(CloseHandle(port));
  const std::vector<jack_graph::Event> events = TakeEvents(expected.size());
  EXPECT_EQ(jack_graph::Hex(events), expected);
}

// A message sounds one period after its write, counted from the moment the server began the
// period that carries it. Both clients reckon that moment to a frame, so the moments agree
// to within a few frames. When the server runs late (a client overran its cycle, or the
// machine woke the server late), a message whose period began more than a period after its
// write goes at that period's start, late but never early; every other message keeps its
// place, in the cycles right after a late one too.
TEST_F(JackEndpointTest, EachMessageLeavesOnePeriodAfterItsWrite) {
  const auto within = static_cast<int64_t>(3 * 1'000'000 / receiver_->SampleRate() + 1);
  const auto period = static_cast<int64_t>(1'000'000.0 * server_->period() / receiver_->SampleRate());
  const struct {
    const char* name;
    int64_t overrun;  // microseconds a client overruns every fourth write's cycle by
  } cases[] = {
      {"on time", 0},
      {"running late", 6 * period},
  };
  for (const auto& c : cases) {
    HANDLE port = OpenCom3("jack:" + receiver_->PortName());
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << c.name;
    const uint32_t xruns = receiver_->Xruns();
    struct Written {
      jack_time_t before, after;
    };
    std::vector<Written> written;
    for (int i = 0; i < 40; ++i) {
      if (c.overrun > 0 && i % 4 == 0) {
        receiver_->OverrunNextCycle(std::chrono::microseconds(c.overrun));
      }
      const jack_time_t before = jack_get_time();
      ASSERT_TRUE(Write(port, {0x90, static_cast<uint8_t>(i), 0x40})) << c.name;
      written.push_back({before, jack_get_time()});
      std::this_thread::sleep_for(std::chrono::microseconds(1500 + 250 * (i % 7)));  // spreading the writes over periods
    }
    const std::vector<jack_graph::Event> events = TakeEvents(written.size());
    CloseHandle(port);
    ASSERT_EQ(events.size(), written.size()) << c.name;
    size_t late = 0;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].bytes[1], i) << c.name;
      const auto wrote = static_cast<int64_t>(events[i].usecs - events[i].periodUsecs);
      EXPECT_GE(wrote, static_cast<int64_t>(written[i].before) - within) << c.name << " " << i;
      if (wrote > static_cast<int64_t>(written[i].after) + within) {
        ++late;
        EXPECT_EQ(events[i].offset, 0u) << c.name << " " << i << " is late by " << wrote - written[i].after << " us";
      }
    }
    if (c.overrun > 0) {
      EXPECT_GT(receiver_->Xruns(), xruns) << c.name;  // the server did run late
      EXPECT_GT(late, 0u) << c.name;
    }
  }
}

TEST_F(JackEndpointTest, AMissingInputPortOrServerFailsTheOpenAtOnce) {
  EXPECT_EQ(OpenCom3("jack:receiver:nothing"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenCom3("jack:nobody:in"), INVALID_HANDLE_VALUE);
  // Another server name: nothing answers there, and none is started.
  setenv("JACK_DEFAULT_SERVER", (server_->name() + "-absent").c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(OpenCom3("jack:"), INVALID_HANDLE_VALUE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  setenv("JACK_DEFAULT_SERVER", server_->name().c_str(), 1);
  // Unconnected, the port opens all the same.
  HANDLE port = OpenCom3("jack:");
  EXPECT_NE(port, INVALID_HANDLE_VALUE);
  CloseHandle(port);
}

TEST_F(JackEndpointTest, WritesFailOnceTheServerHasGone) {
  HANDLE port = OpenCom3("jack:" + receiver_->PortName());
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(port, {0x90, 0x3C, 0x64}));
  receiver_.reset();
  server_->Kill();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  bool failed = false;
  while (!failed && std::chrono::steady_clock::now() < deadline) {
    failed = !Write(port, {0x80, 0x3C, 0x00});
    if (!failed) std::this_thread::sleep_for(10ms);  // polling for the client's shutdown
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(CloseHandle(port));
}

}  // namespace

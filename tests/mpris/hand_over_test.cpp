// The second start's hand-over against the name's owner on a private session bus: an owner
// that takes the file, one that refuses it, one that never answers, no owner and no bus.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "mpris/hand_over.h"
#include "sandbox.h"
#include "session_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kWait = 1000ms;

// org.mpris.MediaPlayer2.handover on its own connection: it keeps the URIs asked for and
// answers each with success, or with an error when it refuses.
struct Owner {
  explicit Owner(bool refusing) : refuses(refusing) {
    sd_bus_open_user(&bus);
    if (bus == nullptr) return;
    owns = sd_bus_add_object_vtable(bus, nullptr, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player",
                                    kVtable, this) >= 0 &&
           sd_bus_request_name(bus, "org.mpris.MediaPlayer2.handover", 0) >= 0;
  }
  ~Owner() { sd_bus_flush_close_unref(bus); }

  // Hands `path` over while serving the bus (or not), and answers what HandOver did.
  bool HandOver(const std::u16string& path, bool serving) {
    auto handed = std::async(std::launch::async, [&] { return mpris::HandOver("handover", path, kWait); });
    while (serving && handed.wait_for(0s) != std::future_status::ready) {
      sd_bus_process(bus, nullptr);
      sd_bus_wait(bus, 10'000);  // microseconds: a look at the answer between messages
    }
    return handed.get();
  }

  static int OpenUri(sd_bus_message* message, void* self, sd_bus_error* error) {
    Owner& owner = *static_cast<Owner*>(self);
    const char* uri = nullptr;
    if (sd_bus_message_read(message, "s", &uri) < 0) return -EINVAL;
    owner.uris.emplace_back(uri);
    if (owner.refuses) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "refused");
    return sd_bus_reply_method_return(message, nullptr);
  }
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenUri", "s", "", OpenUri, 0),
      SD_BUS_VTABLE_END,
  };

  bool refuses;
  sd_bus* bus = nullptr;
  bool owns = false;
  std::vector<std::string> uris;
};

TEST(HandOver, TheOwnerGetsTheFileUriAndItsAnswerCounts) {
  session_bus::SessionBus session;
  ASSERT_TRUE(session.ready());
  // A file at the device root (the sandbox), its name with a space and kana.
  const std::string expected = "file://" + sandbox::Folder() + "/new%20%E3%82%BD%E3%83%B3%E3%82%B0.mid";
  for (const bool refuses : {false, true}) {
    Owner owner(refuses);
    ASSERT_TRUE(owner.owns);
    EXPECT_EQ(owner.HandOver(u"\\new ソング.mid", true), !refuses) << refuses;
    EXPECT_EQ(owner.uris, std::vector<std::string>{expected}) << refuses;
  }
}

TEST(HandOver, FailsWithinItsTimeWithoutAnAnswer) {
  session_bus::SessionBus session;
  ASSERT_TRUE(session.ready());
  Owner owner(false);
  ASSERT_TRUE(owner.owns);
  const auto started = Clock::now();
  EXPECT_FALSE(owner.HandOver(sandbox::DevicePath("song.mid"), false));
  const auto took = Clock::now() - started;
  EXPECT_GE(took, kWait);
  EXPECT_LT(took, kWait + 2s);
}

// Neither waits for an answer.
TEST(HandOver, FailsAtOnceWithoutAnOwnerOrABus) {
  const std::u16string song = sandbox::DevicePath("song.mid");
  auto started = Clock::now();
  EXPECT_FALSE(mpris::HandOver("handover", song, kWait));
  EXPECT_LT(Clock::now() - started, kWait) << "no bus";
  session_bus::SessionBus session;
  ASSERT_TRUE(session.ready());
  started = Clock::now();
  EXPECT_FALSE(mpris::HandOver("handover", song, kWait));
  EXPECT_LT(Clock::now() - started, kWait) << "no owner";
}

}  // namespace

/*
 * Serves the player's MPRIS root and Player interfaces from a dedicated bus thread and relays
 * requests to the window's thread. Getters read `shown`, the state the bus thread last announced.
 * Setters and methods wrap each request as a Command in the mutex-guarded queue and post the
 * window's message, and RunCommands drains that queue on the window's thread. Publish stores a new
 * state and wakes the bus thread through an eventfd; that thread diffs it against `shown` and
 * emits PropertiesChanged. The destructor sets `stopping`, wakes the thread and joins it.
 */
#include "mpris/media_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "ce/files.h"
#include "ce/messages.h"
#include "ce/text.h"
#include "mpris/media_properties.h"
#include "mpris/media_uri.h"

namespace mpris {
namespace {

constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// The trackid that Metadata reports when no song path is set.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

using Command = std::function<void(MediaCommands&)>;

}  // namespace

// The bus thread and what it shares with the window's thread. `mutex` guards `published`,
// `commands`, `window`, `message` and `stopping`; `shown` (what the bus last announced) and
// every sd-bus object belong to the bus thread alone.
struct MediaBus {
  std::string busName;
  std::string identity;
  std::string desktopEntry;
  std::vector<std::string> mimeTypes;
  bool loopSettable = false;

  std::mutex mutex;
  MediaState published;
  std::deque<Command> commands;
  HWND window = nullptr;
  UINT message = 0;
  // Checked by the bus loop after each round of processing; once set, Serve returns and the
  // connection closes.
  bool stopping = false;

  MediaState shown;
  // Set by the name callbacks, which run on the bus thread, so it needs no lock.
  bool nameLost = false;
  // An eventfd that Publish and the destructor write to, breaking the bus thread out of poll; it
  // stays -1 when eventfd fails, and then no thread is started.
  int wake = -1;
  std::thread thread;

  void Wake() const {
    const uint64_t one = 1;
    // Writing 1 adds to the eventfd counter, so several wakes before one read merge into a single
    // wake-up.
    [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
  }

  // Queues a method for the window's thread and tells the window.
  void Queue(Command command) {
    std::lock_guard lock(mutex);
    commands.push_back(std::move(command));
    // With no window attached yet, the command just waits; Attach posts for it later.
    if (window) PostMessageW(window, message, 0, 0);
  }

  void Run();
  void Serve(sd_bus* bus);
  void Announce(sd_bus* bus);
};

namespace {

MediaBus& Of(void* userdata) { return *static_cast<MediaBus*>(userdata); }

// Property getters of the root interface.
int GetIdentity(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  return sd_bus_message_append(reply, "s", Of(userdata).identity.c_str());
}

int GetDesktopEntry(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                    sd_bus_error*) {
  return sd_bus_message_append(reply, "s", Of(userdata).desktopEntry.c_str());
}

int GetUriSchemes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "as", 1, "file");
}

int GetMimeTypes(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                 sd_bus_error*) {
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& type : Of(userdata).mimeTypes) {
    if (r >= 0) r = sd_bus_message_append(reply, "s", type.c_str());
  }
  // The close step is skipped once an append has failed, and that error is returned instead.
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

int GetTrue(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 1);
}

int GetFalse(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "b", 0);
}

int GetRate(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return sd_bus_message_append(reply, "d", 1.0);
}

// Property getters of the player interface, from what the bus last announced.
int GetPlaybackStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                      sd_bus_error*) {
  // Getters read `shown` without locking, since they run on the bus thread that alone writes it.
  return sd_bus_message_append(reply, "s", PlaybackStatusName(Of(userdata).shown.status));
}

int GetLoopStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                  sd_bus_error*) {
  const MediaBus& bus = Of(userdata);
  return sd_bus_message_append(reply, "s", LoopStatusName(bus.shown.repeat, bus.loopSettable));
}

int GetShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
               sd_bus_error*) {
  return sd_bus_message_append(reply, "b", Of(userdata).shown.shuffle ? 1 : 0);
}

int GetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
              sd_bus_error*) {
  return sd_bus_message_append(reply, "d", VolumeFraction(Of(userdata).shown.volume));
}

int GetPosition(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  // Position is computed at each read rather than stored, which is why its vtable entry announces
  // no changes.
  const int64_t position = PositionAt(Of(userdata).shown, std::chrono::steady_clock::now());
  return sd_bus_message_append(reply, "x", position);
}

int GetListLoaded(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                  sd_bus_error*) {
  return sd_bus_message_append(reply, "b", Of(userdata).shown.listLoaded ? 1 : 0);
}

int GetMetadata(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                sd_bus_error*) {
  const MediaState& state = Of(userdata).shown;
  // A state with no path describes only the NoTrack id; title, url and length are omitted.
  if (state.path.empty()) return sd_bus_message_append(reply, "a{sv}", 1, "mpris:trackid", "o", kNoTrack);
  const std::string trackId = TrackObjectPath(state.track);
  const std::string title = ce::Utf8FromUtf16(state.title);
  // The url is built from the device path at read time, the same way HandOver builds one.
  const std::string url = FileUriFromHostPath(ce::HostPathFromDevicePath(state.path.c_str()));
  // A length that is not known is left out.
  if (state.lengthUs <= 0) {
    return sd_bus_message_append(reply, "a{sv}", 3, "mpris:trackid", "o", trackId.c_str(), "xesam:title", "s",
                                 title.c_str(), "xesam:url", "s", url.c_str());
  }
  return sd_bus_message_append(reply, "a{sv}", 4, "mpris:trackid", "o", trackId.c_str(), "xesam:title", "s",
                               title.c_str(), "xesam:url", "s", url.c_str(), "mpris:length", "x",
                               static_cast<int64_t>(state.lengthUs));
}

// Setters queue the change for the window; the property follows when the window publishes.
int SetLoopStatus(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                  sd_bus_error* error) {
  MediaBus& bus = Of(userdata);
  const char* text = nullptr;
  const int r = sd_bus_message_read(value, "s", &text);
  if (r < 0) return r;
  // The value is read before this check, so a malformed message reports a read error even when
  // LoopStatus is read-only.
  if (!bus.loopSettable) return sd_bus_error_set(error, SD_BUS_ERROR_PROPERTY_READ_ONLY, "LoopStatus stays None");
  const std::optional<bool> repeat = RepeatFromLoopStatus(text);
  if (!repeat) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Unsupported LoopStatus %s", text);
  bus.Queue([on = *repeat](MediaCommands& commands) { commands.SetRepeat(on); });
  // Returning 1 only accepts the set; the property itself changes after the window runs the
  // command and publishes.
  return 1;
}

int SetShuffle(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
               sd_bus_error*) {
  int on = 0;
  const int r = sd_bus_message_read(value, "b", &on);
  if (r < 0) return r;
  // Any non-zero wire boolean counts as on.
  Of(userdata).Queue([on = on != 0](MediaCommands& commands) { commands.SetShuffle(on); });
  return 1;
}

int SetVolume(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
              sd_bus_error* error) {
  double fraction = 0;
  const int r = sd_bus_message_read(value, "d", &fraction);
  if (r < 0) return r;
  const std::optional<int> volume = VolumeFromFraction(fraction);
  if (!volume) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "Volume is not a number");
  // The value is already clamped, so 1.5 arrives as 127 and -0.2 as 0.
  Of(userdata).Queue([volume = *volume](MediaCommands& commands) { commands.SetVolume(volume); });
  return 1;
}

// Methods: each queues the window's command and answers at once.
template <void (MediaCommands::*kCommand)()>
int Method(sd_bus_message* message, void* userdata, sd_bus_error*) {
  Of(userdata).Queue([](MediaCommands& commands) { (commands.*kCommand)(); });
  // The reply goes out at once, before the window has run the command, so success means only that
  // the call was queued.
  return sd_bus_reply_method_return(message, nullptr);
}

// Raise (CanRaise is false), Seek and SetPosition (CanSeek is false) do nothing.
int Nothing(sd_bus_message* message, void*, sd_bus_error*) { return sd_bus_reply_method_return(message, nullptr); }

int OpenUri(sd_bus_message* message, void* userdata, sd_bus_error* error) {
  const char* uri = nullptr;
  const int r = sd_bus_message_read(message, "s", &uri);
  if (r < 0) return r;
  const std::optional<std::string> host = HostPathFromFileUri(uri);
  std::u16string device = host ? ce::DevicePathFromHostPath(*host) : std::u16string();
  // A non-file URI, a bad escape, or a host path with no device form all fail the call with
  // InvalidArgs.
  if (device.empty()) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Cannot open %s", uri);
  Of(userdata).Queue([path = std::move(device)](MediaCommands& commands) { commands.OpenPath(path); });
  return sd_bus_reply_method_return(message, nullptr);
}

// Properties with this flag are announced by Announce; constant ones are fixed for the
// connection's life.
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr uint64_t kConstant = SD_BUS_VTABLE_PROPERTY_CONST;

const sd_bus_vtable kRootVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", Nothing, 0),
    SD_BUS_METHOD("Quit", "", "", Method<&MediaCommands::Quit>, 0),
    SD_BUS_PROPERTY("CanQuit", "b", GetTrue, 0, kConstant),
    SD_BUS_PROPERTY("CanRaise", "b", GetFalse, 0, kConstant),
    SD_BUS_PROPERTY("HasTrackList", "b", GetFalse, 0, kConstant),
    SD_BUS_PROPERTY("Identity", "s", GetIdentity, 0, kConstant),
    SD_BUS_PROPERTY("DesktopEntry", "s", GetDesktopEntry, 0, kConstant),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", GetUriSchemes, 0, kConstant),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", GetMimeTypes, 0, kConstant),
    SD_BUS_VTABLE_END,
};

// Each handler receives the MediaBus as userdata because Serve registers both tables with `this`.
const sd_bus_vtable kPlayerVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", Method<&MediaCommands::Next>, 0),
    SD_BUS_METHOD("Previous", "", "", Method<&MediaCommands::Previous>, 0),
    SD_BUS_METHOD("Pause", "", "", Method<&MediaCommands::Pause>, 0),
    SD_BUS_METHOD("PlayPause", "", "", Method<&MediaCommands::PlayPause>, 0),
    SD_BUS_METHOD("Stop", "", "", Method<&MediaCommands::Stop>, 0),
    SD_BUS_METHOD("Play", "", "", Method<&MediaCommands::Play>, 0),
    SD_BUS_METHOD("Seek", "x", "", Nothing, 0),
    SD_BUS_METHOD("SetPosition", "ox", "", Nothing, 0),
    SD_BUS_METHOD("OpenUri", "s", "", OpenUri, 0),
    SD_BUS_SIGNAL("Seeked", "x", 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", GetPlaybackStatus, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("LoopStatus", "s", GetLoopStatus, SetLoopStatus, 0, kChanges),
    SD_BUS_PROPERTY("Rate", "d", GetRate, 0, kConstant),
    SD_BUS_PROPERTY("MinimumRate", "d", GetRate, 0, kConstant),
    SD_BUS_PROPERTY("MaximumRate", "d", GetRate, 0, kConstant),
    SD_BUS_WRITABLE_PROPERTY("Shuffle", "b", GetShuffle, SetShuffle, 0, kChanges),
    SD_BUS_PROPERTY("Metadata", "a{sv}", GetMetadata, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", GetVolume, SetVolume, 0, kChanges),
    SD_BUS_PROPERTY("Position", "x", GetPosition, 0, 0),
    SD_BUS_PROPERTY("CanGoNext", "b", GetListLoaded, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", GetListLoaded, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", GetTrue, 0, kConstant),
    SD_BUS_PROPERTY("CanPause", "b", GetTrue, 0, kConstant),
    SD_BUS_PROPERTY("CanSeek", "b", GetFalse, 0, kConstant),
    SD_BUS_PROPERTY("CanControl", "b", GetTrue, 0, kConstant),
    SD_BUS_VTABLE_END,
};

// The name is asked for without replacing or queueing behind an owner: when another
// process has it, the bus thread ends.
int NameAnswered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  // RequestName answers 1 for the primary owner, 4 for one that owned it already.
  uint32_t answer = 0;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &answer) < 0 ||
      (answer != 1 && answer != 4)) {
    // A refused or failed request ends the serving loop after this round.
    Of(userdata).nameLost = true;
  }
  return 0;
}

int NameLost(sd_bus_message*, void* userdata, sd_bus_error*) {
  // A later loss of the name, seen through the match added in Serve, also ends the loop.
  Of(userdata).nameLost = true;
  return 0;
}

// Milliseconds until sd-bus's next deadline, or -1 for none.
int PollTimeout(sd_bus* bus) {
  uint64_t deadline = 0;
  // sd-bus reports its deadline in microseconds on CLOCK_MONOTONIC, and UINT64_MAX means no
  // deadline.
  if (sd_bus_get_timeout(bus, &deadline) < 0 || deadline == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  if (deadline <= nowUs) return 0;
  // Rounds up, so poll never wakes early: 2500 µs left gives (2500 + 999) / 1000 = 3 ms. The wait
  // is capped at 60000 ms.
  return static_cast<int>(std::min<uint64_t>((deadline - nowUs + 999) / 1000, 60000));
}

}  // namespace

void MediaBus::Run() {
  sd_bus* bus = nullptr;
  // Without a session bus the thread ends at once and the program goes on without the service.
  if (sd_bus_open_user(&bus) < 0) return;
  Serve(bus);
  sd_bus_flush_close_unref(bus);
}

void MediaBus::Serve(sd_bus* bus) {
  // Matches only NameLost signals from the bus daemon whose first argument is this service's name.
  const std::string match = "type='signal',sender='org.freedesktop.DBus',member='NameLost',arg0='" + busName + "'";
  if (sd_bus_add_object_vtable(bus, nullptr, kObjectPath, kRootInterface, kRootVtable, this) < 0 ||
      sd_bus_add_object_vtable(bus, nullptr, kObjectPath, kPlayerInterface, kPlayerVtable, this) < 0 ||
      sd_bus_add_match_async(bus, nullptr, match.c_str(), NameLost, nullptr, this) < 0 ||
      sd_bus_request_name_async(bus, nullptr, busName.c_str(), 0, NameAnswered, this) < 0) {
    return;
  }
  for (;;) {
    int r;
    // Processes until sd-bus reports no more queued work, so every pending message and reply is
    // handled before waiting.
    while ((r = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (r < 0 || nameLost) return;
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
    }
    // Announce runs on each pass, including the one after the eventfd wakes the thread for
    // Publish.
    Announce(bus);
    pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wake, POLLIN, 0}};
    // A signal interrupting poll is not an error, so the loop simply goes round again.
    if (poll(fds, 2, PollTimeout(bus)) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) {
      uint64_t count = 0;
      // Reading resets the eventfd counter to zero, so poll does not stay readable.
      [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
    }
  }
}

// Takes the window's latest state and tells the bus each property that changed.
void MediaBus::Announce(sd_bus* bus) {
  MediaState latest;
  {
    std::lock_guard lock(mutex);
    latest = published;
  }
  // Diffing first and then overwriting `shown` means each change is announced once, and getters
  // then answer with the new values.
  std::vector<const char*> names = ChangedPlayerProperties(shown, latest);
  shown = latest;
  if (names.empty()) return;
  // sd_bus_emit_properties_changed_strv takes a null-terminated list.
  names.push_back(nullptr);
  sd_bus_emit_properties_changed_strv(bus, kObjectPath, kPlayerInterface, const_cast<char**>(names.data()));
}

MediaServer::MediaServer(const MediaIdentity& identity) : bus_(std::make_unique<MediaBus>()) {
  bus_->busName = std::string("org.mpris.MediaPlayer2.") + identity.name;
  bus_->identity = identity.identity;
  bus_->desktopEntry = identity.desktopEntry;
  bus_->mimeTypes = identity.mimeTypes;
  bus_->loopSettable = identity.loopSettable;
  bus_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (bus_->wake < 0) return;
  // The thread holds a raw MediaBus pointer; the unique_ptr keeps that object at a fixed address
  // until the destructor has joined.
  bus_->thread = std::thread([bus = bus_.get()] { bus->Run(); });
}

MediaServer::~MediaServer() {
  if (bus_->thread.joinable()) {
    {
      std::lock_guard lock(bus_->mutex);
      bus_->stopping = true;
    }
    bus_->Wake();
    bus_->thread.join();
  }
  // The eventfd is closed only after the join, once nothing writes to it any more.
  if (bus_->wake >= 0) close(bus_->wake);
}

void MediaServer::Attach(HWND window, UINT message) {
  std::lock_guard lock(bus_->mutex);
  bus_->window = window;
  bus_->message = message;
  // Commands queued before a window was known are announced here with a single post.
  if (!bus_->commands.empty()) PostMessageW(window, message, 0, 0);
}

void MediaServer::RunCommands(MediaCommands& commands) {
  for (;;) {
    Command command;
    {
      std::lock_guard lock(bus_->mutex);
      if (bus_->commands.empty()) return;
      // Each command is taken out under the lock and run outside it, so the bus thread can keep
      // queueing, and a command may itself call Publish without deadlocking.
      command = std::move(bus_->commands.front());
      bus_->commands.pop_front();
    }
    command(commands);
  }
}

void MediaServer::Publish(const MediaState& state) {
  {
    std::lock_guard lock(bus_->mutex);
    // An unchanged state does not wake the bus thread. The stamp is part of equality, so a new
    // stamp alone counts as a change, though Announce emits nothing for it.
    if (bus_->published == state) return;
    bus_->published = state;
  }
  bus_->Wake();
}

}  // namespace mpris

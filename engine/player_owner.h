// What the engine tells the program that owns it, and what it takes from it.
//
// A program makes one `PlayerOwner` (its window or display) and one `PlayerPolicy`, and
// gives both to its `Player`:
//
//   class MyDisplay : public PlayerOwner { ... };   // implements the reports below
//   MyDisplay display;
//   Player player(display, playlist, policy);
//   if (const auto started = player.StartPlayback(); !started) { /* tell the user */ }
//
// Reports come on the user-interface thread (the one that calls the `Player`): the title,
// the timebase, the port's notices and the start and end of each run of the sequencer, and
// the engine asks there for the settings it runs by. What the sequencer plays for the
// display (the channel values, the tempo, the elapsed time, the title's and the meters'
// steps) it leaves in the owner's tables and feed (display_feed.h), which the owner's
// display reads on its own thread; the sequencer thread itself only reports the song's end
// and a failed write, and never waits for the owner, so these two must be quick (post a
// message).
//
// The song end: the sequencer calls `SongEnded` once when the last track ends. The owner
// posts its own command from there and, when that command arrives on its user-interface
// thread, asks `Player::TakeSongEnd()`; only a true answer means the song that is still
// current has ended (a stop, pause, song change or close in between makes it false).
//
// A write that the device refuses (a cable pulled, a reader gone) ends the sequencer's
// sending at once: it calls `PortFailed` once, the owner posts its command and on its
// user-interface thread `Player::TakePortFailure()` answers the port's reason; the owner
// then stops playback and tells the user.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include <ce/types.h>

#include "engine/display_feed.h"
#include "ports/midi.h"
#include "ports/output_port.h"
#include "settings/playback_settings.h"

// The per-channel values the engine keeps for the display. The owner holds them so that its
// display can read them at any time; the engine writes them from the sequencer thread and
// starts them afresh at each load, so a song never inherits the last song's values.
struct ChannelTables {
  static constexpr int32_t kMaxLevel = 50;
  using Values = std::array<std::atomic<int32_t>, midi::kChannels>;

  ChannelTables() { Reset(); }
  // Every channel unset: no volume, pan, reverb or chorus, expression 127, meter at 0.
  void Reset();
  // The values that a readout shows.
  Values& Of(ChannelReadout readout);

  Values level;       // 0-50, meter heights; rise with notes, fall in the meter steps
  Values volume;      // -1 until control change 7 is seen
  Values pan;         // -1 until control change 10
  Values reverb;      // -1 until control change 91
  Values chorus;      // -1 until control change 93
  Values expression;  // 127 until control change 11
};

// What differs between the programs that play songs.
struct PlayerPolicy {
  enum class MasterVolume {
    kUniversalMessage,  // the universal master-volume message
    // Every volume controller sent as value + master - 127, kept within 0-127; a channel
    // that has received no volume of its own counts as 100, the General MIDI default.
    kRescaleChannelVolumes,
  };
  MasterVolume masterVolume = MasterVolume::kUniversalMessage;
  BYTE initialMasterVolume = 127;
  // General MIDI System On sets every volume to 100 and expression to 127 in the tables.
  bool generalMidiResetsTables = true;
  // Volume and expression controllers raise the meter even when it stands at 0.
  bool controllersAlwaysRaiseLevel = false;
  // A channel without a volume of its own counts as 100 on its meter, as it is heard;
  // otherwise its meter does not rise.
  bool unsetVolumeRaisesLevel = false;
  // How a meter's level comes from velocity, volume and expression (0-127 each) on the
  // 0-50 scale: their product scaled at once, or scaled by each factor in turn with every
  // step truncated (velocity 100, volume 100, expression 127 give 31 and 30).
  enum class LevelLaw { kProduct, kStepwise };
  LevelLaw levelLaw = LevelLaw::kProduct;
  // Expression changes are shown on a readout row.
  bool expressionReadout = true;
  OutputPort::Fallback portFallback = OutputPort::Fallback::WarnAndUseCom1;
  // A port that does not open refuses the start; otherwise the song plays unheard.
  bool failedPortStopsStart = true;
  // Keeps the device awake by the "Suspend" setting.
  bool suspendGuard = true;
  // The title moves once every titleStepPeriod + 2 steps.
  int32_t titleStepPeriod = 50;
  // The meters fall once every period + 2 steps; period = meterSpeedBase - "VolumeSpeed",
  // meterPeriodDefault when the setting is not read.
  int64_t meterSpeedBase = 40;
  int64_t meterPeriodDefault = 40;
};

class PlayerOwner {
 public:
  virtual ~PlayerOwner() = default;

  // The engine writes both from the sequencer thread; the owner's display reads them.
  virtual ChannelTables& Channels() = 0;
  virtual DisplayFeed& Feed() = 0;

  // User-interface thread.
  // The values the engine runs by, asked at each start (after the load) and each resume.
  virtual PlaybackSettings Settings() = 0;
  // The finished title of a load, before the header is read: a file that then fails to
  // load has still shown it.
  virtual void ShowTitle(LPCWSTR title) = 0;
  virtual void ShowTimebase(DWORD /*division*/) {}
  // The port's notice, at the moment of opening (before any error of the start).
  virtual void ShowPortNotice(PortNotice notice) = 0;
  // A sequencer thread is about to run (start or resume) on the named device: prepare
  // what the display draws its steps with, and start reading the feed. SequencerEnding
  // comes once the thread has ended: draw what the feed still holds, then let go.
  virtual void SequencerStarting(LPCWSTR deviceName) = 0;
  virtual void SequencerEnding() = 0;
  // Playback stopped (thread ended, channels silenced, meters at 0 in the tables, port
  // about to close) or paused (thread ended, channels silenced).
  virtual void PlaybackStopped() = 0;
  virtual void PlaybackPaused() {}

  // Sequencer thread.
  // The last track has ended (once per song); see above.
  virtual void SongEnded() = 0;
  // A write failed and the sequencer sends no more (once per start or resume); see above.
  virtual void PortFailed() = 0;
};

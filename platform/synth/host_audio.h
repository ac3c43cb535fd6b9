// Plays the sound module through the host's audio system, by SDL's audio device: its thread
// asks for samples, and each request is rendered in pieces so that every message sounds a
// fixed latency after it was written, to FluidSynth's block. When the output is lost (the
// sound server went away) the module plays on in real time with no sound, so the notes and
// controllers stay current, and the output opens again as soon as the server is back.
#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "paced_renderer.h"
#include "sound_module.h"
#include "stream_clock.h"

namespace ce::synth {

class HostAudio {
 public:
  // How long before the earliest request for a frame its messages are written: room for the
  // requests' own unevenness. A write sounds this much, and the host's buffering, later.
  static constexpr auto kMargin = std::chrono::milliseconds(10);
  // How often a lost output is noticed and, while it stays lost, opened again.
  static constexpr auto kWatchPeriod = std::chrono::milliseconds(200);

  // Opens the host's default audio output (SDL_AUDIODRIVER chooses the system) and waits, a
  // second and a half at most, for the stream's first request, which fixes the moments its
  // frames stand for: messages written from then on keep their spacing. The stream plays
  // silence until Play gives it the module, so it can open and settle while the soundfont
  // loads. Null when no output opens; failing systems print nothing. Reopening uses the
  // system that opened first.
  static std::unique_ptr<HostAudio> Start();
  // The module sounds from the next request on; it must outlive this output.
  void Play(SoundModule& module) { module_ = &module; }
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;

 private:
  HostAudio() : clock_(SoundModule::kSampleRate, kMargin) {}
  // Starts the system's audio and the stream; false, with neither left open, when it fails.
  bool Open(const char* driver);
  void Close();
  void WaitUntilAsked();
  // The watcher's thread: closes a lost stream and opens it again.
  void Watch();
  void Reopen();
  // Plays the module while the output is lost, once it has one.
  void PlaySilently();
  static void Pull(void* self, Uint8* stream, int bytes);

  std::atomic<SoundModule*> module_{nullptr};
  std::string driver_;
  StreamClock clock_;    // only the stream's thread uses it, or the watcher while no stream runs
  bool raised_ = false;  // the stream has asked once, and its thread for real-time priority
  SDL_AudioDeviceID device_ = 0;             // 0 while the output is lost
  std::unique_ptr<PacedRenderer> silent_;    // plays the module while the output is lost
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;     // the stream has asked for its first frames
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace ce::synth

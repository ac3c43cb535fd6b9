/*
 * Drives the real Player on the real clock against a capture endpoint and turns the capture into
 * figures. PlayOnRealClock builds the window, back buffer, display and player as the program does
 * and plays for the given seconds while sampling process CPU time, wall time and voluntary
 * switches. It then matches the captured writes in order against the expected list to get each
 * write's lateness. BareWriteSeconds gives a baseline of plain writes to the same endpoint, and
 * ShareWithin summarises a lateness list.
 */
#include "timed_playback.h"

#include <ce/files.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ce/threads.h"
#include "engine/player.h"
#include "player_window.h"
#include "playlist/playlist.h"
#include "sandbox.h"
#include "shell/display_panel.h"
#include "shell/main_window.h"
#include "shell/player_display.h"
#include "settings/settings_key.h"

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Voluntary context switches stand in for sleeps here: RUSAGE_THREAD counts only the calling
// thread, RUSAGE_SELF the whole process.
long VoluntarySwitches(bool thisThreadOnly) {
  rusage usage{};
  getrusage(thisThreadOnly ? RUSAGE_THREAD : RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

void PreferMemoryFolder() {
  struct stat folder {};
  // TMPDIR is pointed at /dev/shm only when it exists as a directory, and this replaces any value
  // already set.
  if (stat("/dev/shm", &folder) == 0 && S_ISDIR(folder.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
}

PlaybackFigures PlayOnRealClock(const smf::File& song, const std::vector<DueWrite>& expected, double seconds) {
  const std::string capture = sandbox::HostPath("capture.txt");
  // Removing the old capture makes the file hold only this run's writes.
  unlink(capture.c_str());
  setenv("CE_COM1", ("capture:" + capture).c_str(), 1);
  SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
  smf::Save(sandbox::HostPath("song.mid"), smf::Build(song));

  // The display draws on a window and its back buffer, as in the program, so that the
  // figures hold the drawing and the start finds the window's font already opened.
  MainWindow window;
  window.window = MakePlayerSizedWindow();
  if (!window.window) std::abort();
  window.windowDC = GetWindowDC(window.window);
  window.backBuffer = CreateCompatibleDC(window.windowDC);
  HBITMAP backBitmap = CreateCompatibleBitmap(window.windowDC, MainWindow::kWidth, MainWindow::kBufferHeight);
  // The default object is kept so it can be selected back in before the bitmap is deleted.
  HGDIOBJ backDefault = SelectObject(window.backBuffer, backBitmap);
  DisplayPanel panel(window);
  Playlist list;
  PlayerDisplay display(window, panel);
  Player player(display, list, kMainPlayerPolicy);
  player.SetCurrentPath(sandbox::DevicePath("song.mid").c_str());
  const DWORD startTick = GetTickCount();
  if (!player.StartPlayback()) std::abort();
  const DWORD songStart = player.SongSequencer().StartTick();
  // The counters start after StartPlayback returns, so the start's own work is left out of the CPU
  // time and the sleeps.
  const int64_t cpuStart = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wallStart = Nanoseconds(CLOCK_MONOTONIC);
  const long sleepsStart = VoluntarySwitches();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int64_t cpuUsed = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  const long sleeps = VoluntarySwitches() - sleepsStart;
  const int64_t wallUsed = Nanoseconds(CLOCK_MONOTONIC) - wallStart;
  player.StopPlayback();
  SelectObject(window.backBuffer, backDefault);
  DeleteObject(backBitmap);
  DeleteDC(window.backBuffer);
  ReleaseDC(window.window, window.windowDC);
  DestroyWindow(window.window);

  PlaybackFigures figures;
  figures.wallSeconds = static_cast<double>(wallUsed) / 1e9;
  figures.cpuSeconds = static_cast<double>(cpuUsed) / 1e9;
  figures.sleeps = sleeps;

  // The song's writes, each with its counter stamp; the stop's messages that end the capture
  // (all sound off, then reset and expression, for each of 16 channels) are not the song's.
  constexpr size_t kStopWrites = 3 * 16;
  struct Made {
    uint32_t tick;
    const DueWrite* due;
  };
  std::vector<Made> made;
  std::vector<sandbox::Write> writes = sandbox::ReadCapture(capture);
  // The last 48 writes are the stop's; std::min keeps a capture shorter than that from
  // underflowing the size.
  writes.resize(writes.size() - std::min(writes.size(), kStopWrites));
  for (const sandbox::Write& write : writes) {
    // Each capture write uses up one expected entry, whether it matches or not: with A B C
    // expected and A X C captured, A and C are made and B counts as one mismatch.
    if (made.size() + figures.mismatches >= expected.size()) break;
    const DueWrite& due = expected[made.size() + figures.mismatches];
    if (write.hex != due.hex) {
      ++figures.mismatches;
      continue;
    }
    made.push_back({write.tick, &due});
  }
  // Signed differences, so that the counter's wrap does no harm.
  figures.startLatencyMs = static_cast<int32_t>(songStart - startTick);
  for (const Made& m : made) {
    const auto sinceStart = static_cast<int32_t>(m.tick - songStart);
    // A write stamped 1,005 ms after the song's start, for a step of 1,000, gives 4.
    figures.lateMs.push_back(sinceStart - static_cast<int32_t>(m.due->step) - 1);
  }
  return figures;
}

double BareWriteSeconds(const std::string& hex, size_t count) {
  const std::string capture = sandbox::HostPath("bare-capture.txt");
  unlink(capture.c_str());
  setenv("CE_COM1", ("capture:" + capture).c_str(), 1);
  const smf::Bytes bytes = smf::Hex(hex);
  HANDLE port = CreateFileW(u"COM1:", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) std::abort();
  // Only the write loop is timed, not the opening or closing of the port, and the result is the
  // total for all count writes.
  const int64_t cpuStart = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  for (size_t i = 0; i < count; ++i) {
    DWORD written = 0;
    WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  const int64_t cpuUsed = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  CloseHandle(port);
  return static_cast<double>(cpuUsed) / 1e9;
}

double ShareWithin(const std::vector<int32_t>& lateMs, int32_t milliseconds) {
  if (lateMs.empty()) return 0;
  // Only lateness in [0, milliseconds) counts, so early writes never do: {-1, 0, 1, 3} with 2
  // gives 2 of 4, which is 0.5.
  const auto within = std::count_if(lateMs.begin(), lateMs.end(), [milliseconds](int32_t late) {
    return late >= 0 && late < milliseconds;
  });
  return static_cast<double>(within) / static_cast<double>(lateMs.size());
}

// Loads a 1 MB song and compares the time with reading the same file once: the loader
// reads the file twice (title scan, then chunk by chunk), so it should stay within 3x.
#include <ce/files.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/song.h"
#include "bench_mode.h"
#include "sandbox.h"
#include "smf_writer.h"

namespace {

constexpr size_t kTargetBytes = 1 << 20;

// Sixteen tracks of notes with running status, about 1 MB in all.
smf::Bytes LargeSong() {
  smf::File file;
  file.division = 480;
  for (int channel = 0; channel < 16; ++channel) {
    std::vector<smf::Event> events;
    // Only this first event carries a status byte; every later event in the track sends just key
    // and velocity under running status.
    events.emplace_back(0, smf::Bytes{static_cast<uint8_t>(0x90 | channel), 60, 100});
    // Each track gets 1,048,576 / 16 / 3 = 21,845 events of three bytes each (a one-byte delta of
    // 1 and two data bytes), so the 16 tracks come to about 1 MB.
    for (size_t i = 0; i < kTargetBytes / 16 / 3; ++i) {
      // Keys cycle through 48 to 87, and velocity is 90 on even i and 0 on odd i.
      events.emplace_back(1, smf::Bytes{static_cast<uint8_t>(48 + i % 40), static_cast<uint8_t>(i % 2 ? 0 : 90)});
    }
    file.chunks.push_back(smf::Track(events));
  }
  return smf::Build(file);
}

template <class Work>
double MedianMilliseconds(Work work) {
  const int runs = ByMode(3, 31);
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // nth_element only puts the middle value in place, which is enough for a median without a full
  // sort: with 3 runs that is index 1, with 31 runs index 15.
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[static_cast<size_t>(runs / 2)];
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const smf::Bytes bytes = LargeSong();
  smf::Save(sandbox::HostPath("large.mid"), bytes);
  const std::u16string path = sandbox::DevicePath("large.mid");

  const double readMs = MedianMilliseconds([&] {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<BYTE> buffer(GetFileSize(file, nullptr));
    DWORD got = 0;
    ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
    CloseHandle(file);
  });
  Song song;
  bool loaded = true;
  // LoadSong is evaluated before `&& loaded`, so it runs on every pass, and one failed load keeps
  // loaded false for the rest of the runs.
  const double loadMs = MedianMilliseconds([&] { loaded = LoadSong(song, path.c_str(), u"", SongNotices{}) && loaded; });

  const double ratio = loadMs / readMs;
  const bool met = loaded && ratio <= 3.0;
  std::printf("loading a %zu-byte song: %.3f ms; reading it once: %.3f ms\n", bytes.size(), loadMs, readMs);
  std::printf("  load / read = %.2f (target <= 3): %s\n", ratio, Verdict(met));
  // A failed load returns 1 whatever the timing; otherwise Outcome judges the 3x target.
  return loaded ? Outcome(met) : 1;
}

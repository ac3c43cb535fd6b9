// Writes the demo song: a General MIDI System On, a title, five parts on their own
// channels (piano chords, bass, lead, strings and drums) over twenty bars in C major, a
// tempo change from 120 to 140 beats per minute for the last four bars, and a closing chord.
//   demo-song OUTPUT.mid
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <map>
#include <vector>

#include "smf_writer.h"

namespace {

constexpr uint32_t kQuarter = 480;
constexpr uint32_t kBar = 4 * kQuarter;
constexpr int kBars = 20;        // then one bar of the closing chord
constexpr int kFastFromBar = 16;  // the tempo change

// Events at absolute ticks; one part becomes one track.
class Part {
 public:
  explicit Part(uint8_t channel) : channel_(channel) {}
  void Control(uint32_t at, uint8_t controller, uint8_t value) { Add(at, {uint8_t(0xB0 | channel_), controller, value}); }
  void Program(uint32_t at, uint8_t program) { Add(at, {uint8_t(0xC0 | channel_), program}); }
  void Note(uint32_t at, uint32_t length, uint8_t key, uint8_t velocity) {
    Add(at, {uint8_t(0x90 | channel_), key, velocity});
    Add(at + length, {uint8_t(0x80 | channel_), key, 0});
  }
  void Raw(uint32_t at, smf::Bytes bytes) { Add(at, std::move(bytes)); }
  smf::Chunk Track() const {
    std::vector<smf::Event> events;
    uint32_t last = 0;
    for (const auto& [at, bytes] : events_) {
      events.emplace_back(at - last, bytes);
      last = at;
    }
    return smf::Track(events);
  }

 private:
  // Events at one tick keep the order they were added in.
  void Add(uint32_t at, smf::Bytes bytes) { events_.emplace(at, std::move(bytes)); }
  std::multimap<uint32_t, smf::Bytes> events_;
  uint8_t channel_;
};

// C, Am, F, G: root note (bass octave) and chord tones.
struct Chord {
  uint8_t root;
  uint8_t tones[3];
};
constexpr Chord kProgression[] = {{36, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}};

void Setup(Part& part, uint8_t program, uint8_t volume, uint8_t pan, uint8_t reverb, uint8_t chorus) {
  part.Program(0, program);
  part.Control(0, 7, volume);
  part.Control(0, 10, pan);
  part.Control(0, 91, reverb);
  part.Control(0, 93, chorus);
  part.Control(0, 11, 127);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo-song OUTPUT.mid\n");
    return 2;
  }
  smf::File file;
  file.format = 1;
  file.division = kQuarter;

  // Conductor: title, System On, tempo and its change.
  std::vector<smf::Event> conductor = {
      smf::Text(0, 0x03, "Melodeck Demo - Morning Walk"),
      smf::SysEx(0, smf::Hex("7E 7F 09 01 F7")),
      smf::Tempo(0, 500000),
      smf::Tempo(kFastFromBar * kBar, 428571),
  };
  file.chunks.push_back(smf::Track(conductor));

  Part piano(0), bass(1), lead(2), strings(3), drums(9);
  Setup(piano, 0, 96, 50, 40, 10);
  Setup(bass, 33, 110, 64, 20, 0);
  Setup(lead, 73, 100, 80, 50, 30);
  Setup(strings, 48, 70, 40, 70, 40);
  drums.Control(0, 7, 100);
  drums.Control(0, 91, 30);

  // A lead line over each bar, by scale steps above the chord's first tone.
  constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
  constexpr int kMotif[2][8] = {{4, 2, 0, 2, 4, 4, 4, -1}, {2, 2, 2, -1, 4, 6, 6, -1}};

  for (int bar = 0; bar < kBars; ++bar) {
    const Chord& chord = kProgression[bar % 4];
    const uint32_t start = bar * kBar;
    for (int beat = 0; beat < 4; ++beat) {
      const uint32_t at = start + beat * kQuarter;
      for (uint8_t tone : chord.tones) piano.Note(at, kQuarter - 40, tone, beat == 0 ? 84 : 64);
      bass.Note(at, kQuarter / 2, beat % 2 == 0 ? chord.root : uint8_t(chord.root + 7), 96);
      drums.Note(at, 60, beat % 2 == 0 ? 36 : 38, beat == 0 ? 110 : 90);  // kick, snare
      drums.Note(at, 60, 42, 70);                                         // closed hi-hat
      drums.Note(at + kQuarter / 2, 60, 42, 50);
    }
    if (bar >= 4) {
      for (uint8_t tone : chord.tones) strings.Note(start, kBar - 20, uint8_t(tone - 12), 60);
      const int* motif = kMotif[(bar / 2) % 2];
      for (int step = 0; step < 8; ++step) {
        if (motif[step] < 0) continue;
        const int key = 72 + kScale[std::min(7, motif[step] + (bar % 4 == 1 ? 1 : 0))];
        lead.Note(start + step * kQuarter / 2, kQuarter / 2 - 20, uint8_t(key), 90);
      }
    }
    // Pan the lead across the bars, so the readouts move while it plays.
    lead.Control(start, 10, uint8_t(40 + (bar * 9) % 48));
  }
  drums.Note(kBars * kBar - kQuarter, 120, 49, 110);  // crash into the last chord

  const uint32_t end = kBars * kBar;
  for (uint8_t tone : kProgression[0].tones) piano.Note(end, kBar, tone, 90);
  bass.Note(end, kBar, kProgression[0].root, 100);
  strings.Note(end, kBar, 48, 70);
  drums.Note(end, 120, 49, 100);

  for (const Part* part : {&piano, &bass, &lead, &strings, &drums}) file.chunks.push_back(part->Track());
  try {
    smf::Save(argv[1], smf::Build(file));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo-song: %s\n", error.what());
    return 1;
  }
  return 0;
}

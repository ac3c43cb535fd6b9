// The built-in General MIDI sound module as an output endpoint: the bytes written are read as a
// sound module reads its serial line, and sound through FluidSynth.
//   synth       the host's audio system, reopened when its server comes back after going
//               away; with none, a WAV file synth.wav in the state folder that leaves out
//               silences longer than 10 s, and standard error says once where the sound goes
//   synth:FILE  a WAV file, rendered in real time
// The soundfont is CE_SOUNDFONT when set, else the largest General MIDI soundfont installed.
// One synthesizer serves every endpoint that sounds to the same place, and it stays for the
// rest of the process once made.
#pragma once
#include <memory>
#include <string_view>

#include "ce/devices.h"

namespace ce::synth {

class SoundModule;

// wavPath empty means host audio. Null when no soundfont loads or the file cannot be written.
std::unique_ptr<Endpoint> OpenSynthEndpoint(std::string_view wavPath);

// Makes the synthesizer for wavPath on a thread of its own and returns at once: its soundfont
// loads and its output opens while the program goes on, and an open meanwhile waits for it.
void PrepareSynthEndpoint(std::string_view wavPath);

// An endpoint on a given module, with its own reading of the byte stream (running status
// belongs to a line, not to the module).
std::unique_ptr<Endpoint> OpenSynthEndpoint(std::shared_ptr<SoundModule> module);

}  // namespace ce::synth

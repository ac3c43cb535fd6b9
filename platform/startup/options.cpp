/*
 * Answers --help and --version before the program starts, printing from the program's identity and
 * from a table of the environment settings the layer reads. AnswerOptions returns -1 for any other
 * command line, so main goes on to run the program; otherwise main exits with its answer.
 */
#include "startup/options.h"

#include <cstdio>
#include <cstring>

#include "ce/program.h"

namespace ce::startup {
namespace {

// The layer's settings, read from the environment by every program.
constexpr const char* kSettings[][2] = {
    {"CE_ROOT", "host folder that stands for the device root \\ (default /)"},
    {"CE_STATE", "folder of the registry database and lock files (default ~/.local/state/melodeck)"},
    {"CE_COM1..CE_COM4", "where COM1: .. COM4: go: synth, synth:FILE.wav, capture:FILE, tty:PATH, raw:PATH, null, none"},
    {"CE_CARD", "where the sound card's MIDI output goes (same forms); none leaves the card socket empty"},
    {"CE_SOUNDFONT", "General MIDI soundfont of the built-in sound module"},
    {"CE_DRIVER_PATH", "folder that holds tonecard.so"},
    {"CE_DISPLAY", "headless keeps every window in memory; otherwise the desktop"},
    {"CE_SCREEN", "size of the headless screen, WxH (default 640x480)"},
    {"CE_SCALE", "whole-number zoom of windows on the desktop, 1 to 8"},
    {"CE_EVENTS", "file that logs message boxes, windows and captions"},
    {"CE_SCRIPT", "file of timed taps, keys, texts, presses, shots, close and quit"},
    {"CE_MESSAGEBOX", "auto answers every message box at once"},
};

void PrintUsage(const ProgramIdentity& program) {
  // The space before the arguments appears only when the program takes some: an empty arguments
  // string prints just the name.
  std::printf("Usage: %s%s%s\n       %s --help | --version\n%s\n\n%s\n", program.name,
              *program.arguments ? " " : "", program.arguments, program.name, program.summary, program.details);
  std::printf("\nSettings are kept in the registry (see cereg); the layer reads these from the environment:\n");
  // Names are padded to 17 columns; the longest, CE_COM1..CE_COM4, has 16, so every description
  // lines up.
  for (const auto& setting : kSettings) std::printf("  %-17s %s\n", setting[0], setting[1]);
  std::printf("\nSIGINT, SIGTERM and SIGHUP close the program as its own close does; a second one ends it at once.\n");
}

}  // namespace

int AnswerOptions(int argc, const char* const* argv) {
  // Only a lone argument is an option: "--help x" goes to the program unchanged.
  if (argc != 2 || !argv || !argv[1]) return -1;
  const ProgramIdentity& program = kProgramIdentity;
  if (std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(program);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program.name, program.version);
  } else {
    return -1;
  }
  // A failed flush means the text may not have arrived, so the answer is 1 rather than 0.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace ce::startup

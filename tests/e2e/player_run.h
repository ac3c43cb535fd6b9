// Runs a real player program (melodeck unless told) headless in the test's sandbox: a script
// of taps, a capture file for COM1:, and the event log of its message boxes and captions.
#pragma once
#include <ce/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.h"
#include "smf_writer.h"

namespace player_run {

struct Options {
  std::vector<std::string> arguments;  // the command line, as host arguments
  std::string script;                  // CE_SCRIPT text; should end with a quit
  bool autoMessageBoxes = false;       // answer every message box at once
  std::u16string deviceName = u"COM1:";  // stored as "DeviceName" first; empty: left as it is
  std::string program{};               // host path of the program; empty for melodeck
  std::string childScript{};           // CE_CHILD_SCRIPT text: the script of the programs it starts
  std::string com1{};                  // CE_COM1 instead of the capture file, when set
};

struct Result {
  int exitCode = -1;  // -1 when it had to be killed
  std::vector<sandbox::Write> writes;             // what reached COM1:
  std::vector<std::vector<std::string>> events;   // the event log, split at tabs
};

// Runs once and waits for the end (killed after 60 s). Each run has fresh capture and event
// files; the registry persists across runs of one test program unless cleared.
Result Run(const Options& options);
// Starts the program without waiting; Finish waits for it.
struct Running {
  int pid;
  std::string capture, events;
};
Running Start(const Options& options);
// Waits until the started program has made its first window (its event log has a line),
// and so holds the running-instance mutex; false when it has none after 30 s.
bool WaitForFirstWindow(const Running& running);
Result Finish(const Running& running);

// A FIFO in the sandbox standing for a device that COM1: is routed to ("raw:" + path); its
// reading end is open, without blocking, before the player opens the port, as a device's is.
struct Fifo {
  std::string path;
  int reader = -1;  // -1 when it could not be made
};
Fifo OpenFifo(const std::string& name);

// The players' settings key (HKEY_CURRENT_USER), spelled out here once for every test.
inline constexpr const char16_t* kSettingsKey = u"Software\\VivavarUV Uzazuzaze\\Melodeck";

void ClearRegistry();
// A value of the player's settings key, read through the layer; empty when it is missing or
// of another type.
std::optional<LONG> StoredNumber(const char16_t* name);
std::optional<std::u16string> StoredText(const char16_t* name);
// Writes a value of the settings key (made when missing), as a user's earlier run left it;
// false when the key cannot be made.
bool StoreNumber(const char16_t* name, DWORD value);
bool StoreText(const char16_t* name, const std::u16string& text);
bool RemoveValue(const char16_t* name);
// Stores "DeviceName" as `name`, or removes it when there is none.
void StoreDeviceName(const char16_t* name);

// Writes a one-track song in the sandbox at 120 beats per minute (480 ticks = 500 ms): `lead`
// events first, then note-ons of `key` every `spacing` ticks, `count` of them, each held
// `length` ticks. Answers its host path.
std::string Song(const std::string& name, int key, int count, uint32_t spacing, uint32_t length,
                 std::vector<smf::Event> lead = {});

// Writes a list file in the sandbox: FF FE (unless told not to), then each line in UTF-16LE
// ended by CR LF. Answers its host path.
std::string List(const std::string& name, const std::vector<std::u16string>& lines, bool byteOrderMark = true);

// The events of one kind ("messagebox", "title") as their remaining fields.
std::vector<std::vector<std::string>> Events(const Result& result, const std::string& kind);
// Indices of the writes equal to `hex`.
std::vector<size_t> Find(const Result& result, const std::string& hex);

}  // namespace player_run

/*
 * Drives one headless player run: Start writes the run's script, removes the capture and event
 * files left under its number, stores the device name, sets the CE_ environment variables and
 * launches the program, and Finish waits for it and gathers what reached COM1: and the event log.
 * The `runs` counter gives each Start of one test program its own numbered files. The registry
 * helpers write and read values of the settings key through the platform's registry layer. Song
 * and List write input files into the sandbox, and Events and Find pick pieces out of a finished
 * Result.
 */
#include "player_run.h"

#include <ce/registry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "run_program.h"

namespace player_run {
namespace {

// The wait that Finish passes on to run_program::Finish.
constexpr auto kRunTimeout = std::chrono::seconds(60);

// Counts the Starts made by this process; the first run's files carry the number 1.
int runs = 0;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes (or, without data, removes) one value of the settings key.
bool WriteValue(const char16_t* name, DWORD type, const void* data, size_t size) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return false;
  const auto bytes = static_cast<const BYTE*>(data);
  // Null data deletes the value instead of setting it; the key is still created first, so a
  // removal leaves an empty key behind.
  const LONG written =
      bytes ? RegSetValueExW(key, name, 0, type, bytes, static_cast<DWORD>(size)) : RegDeleteValueW(key, name);
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

}  // namespace

bool StoreNumber(const char16_t* name, DWORD value) { return WriteValue(name, REG_DWORD, &value, sizeof value); }

bool StoreText(const char16_t* name, const std::u16string& text) {
  return WriteValue(name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

// The type is never used: with null data WriteValue only deletes.
bool RemoveValue(const char16_t* name) { return WriteValue(name, REG_SZ, nullptr, 0); }

void StoreDeviceName(const char16_t* name) {
  if (name)
    StoreText(u"DeviceName", name);
  else
    RemoveValue(u"DeviceName");
}

Fifo OpenFifo(const std::string& name) {
  Fifo fifo{sandbox::HostPath(name)};
  // Removes a FIFO or file left by an earlier run so that mkfifo can succeed; when mkfifo fails,
  // reader stays -1.
  unlink(fifo.path.c_str());
  // Close-on-exec, so that the player does not inherit a reader and a closed reader is gone.
  if (mkfifo(fifo.path.c_str(), 0600) == 0) {
    // Without O_NONBLOCK this open would wait for a writer, which only appears once the player
    // starts.
    fifo.reader = open(fifo.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  return fifo;
}

// The result is ignored, so clearing a key that does not exist is harmless.
void ClearRegistry() { RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey); }

namespace {

// The value's type and bytes, when the key and the value exist and it fits `data`.
bool ReadValue(const char16_t* name, DWORD& type, BYTE* data, DWORD& size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = RegQueryValueExW(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read;
}

}  // namespace

std::optional<LONG> StoredNumber(const char16_t* name) {
  DWORD type = 0, value = 0, size = sizeof value;
  // A value of another size is rejected along with one of another type.
  if (!ReadValue(name, type, reinterpret_cast<BYTE*>(&value), size) || type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return static_cast<LONG>(value);
}

std::optional<std::u16string> StoredText(const char16_t* name) {
  char16_t text[256] = {};
  // One unit is held back, so text[255] stays zero and the string ends even when the stored value
  // has no terminator.
  DWORD type = 0, size = sizeof text - sizeof text[0];  // room for a terminator the value may lack
  if (!ReadValue(name, type, reinterpret_cast<BYTE*>(text), size) || type != REG_SZ) return std::nullopt;
  return std::u16string(text);
}

Running Start(const Options& options) {
  sandbox::Folder();
  const std::string n = std::to_string(++runs);
  Running running{-1, sandbox::HostPath("capture-" + n + ".log"), sandbox::HostPath("events-" + n + ".log")};
  // Without this removal, a file from an earlier test program under the same number would mix into
  // this run's results.
  std::remove(running.capture.c_str());
  std::remove(running.events.c_str());
  const std::string script = sandbox::HostPath("script-" + n + ".txt");
  Write(script, options.script);
  // An empty deviceName leaves whatever an earlier run or test stored.
  if (!options.deviceName.empty()) StoreDeviceName(options.deviceName.c_str());

  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_COM1", options.com1.empty() ? ("capture:" + running.capture).c_str() : options.com1.c_str(), 1);
  setenv("CE_EVENTS", running.events.c_str(), 1);
  setenv("CE_SCRIPT", script.c_str(), 1);
  // The environment is shared by every run in the process, so a variable a previous run set must
  // be unset here.
  if (options.childScript.empty()) {
    unsetenv("CE_CHILD_SCRIPT");
  } else {
    const std::string childScript = sandbox::HostPath("child-script-" + n + ".txt");
    Write(childScript, options.childScript);
    setenv("CE_CHILD_SCRIPT", childScript.c_str(), 1);
  }
  if (options.autoMessageBoxes)
    setenv("CE_MESSAGEBOX", "auto", 1);
  else
    unsetenv("CE_MESSAGEBOX");

  // Unless a program is given, the MELODECK path is run, followed by the options' arguments.
  std::vector<std::string> arguments{options.program.empty() ? std::string(MELODECK) : options.program};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  running.pid = run_program::Start(std::move(arguments));
  return running;
}

bool WaitForFirstWindow(const Running& running) {
  return run_program::WaitUntil([&] { return !run_program::Lines(running.events).empty(); }, std::chrono::seconds(30));
}

Result Finish(const Running& running) {
  Result result;
  result.exitCode = run_program::Finish(running.pid, kRunTimeout);
  result.writes = sandbox::ReadCapture(running.capture);
  // Each log line becomes its tab-separated fields, the kind first.
  for (const std::string& line : run_program::Lines(running.events)) result.events.push_back(run_program::Fields(line));
  return result;
}

Result Run(const Options& options) { return Finish(Start(options)); }

std::string Song(const std::string& name, int key, int count, uint32_t spacing, uint32_t length,
                 std::vector<smf::Event> lead) {
  std::vector<smf::Event> events = std::move(lead);
  char on[16], off[16];
  std::snprintf(on, sizeof on, "90 %02X 64", key);
  std::snprintf(off, sizeof off, "80 %02X 00", key);
  for (int i = 0; i < count; ++i) {
    // Deltas follow the previous event. With spacing 240 and length 120, the events fall at ticks
    // 0, 120, 240, 360…, so the note-ons are 240 apart.
    events.emplace_back(i == 0 ? 0 : spacing - length, on);
    events.emplace_back(length, off);
  }
  smf::File file;
  file.chunks = {smf::Track(events)};
  const std::string path = sandbox::HostPath(name);
  smf::Save(path, smf::Build(file));
  return path;
}

std::string List(const std::string& name, const std::vector<std::u16string>& lines, bool byteOrderMark) {
  // Each unit is written low byte first: u"A" becomes 41 00, and the CR LF ending becomes 0D 00 0A
  // 00.
  std::string bytes = byteOrderMark ? std::string("\xFF\xFE") : std::string();
  for (std::u16string line : lines) {
    line += u"\r\n";
    for (char16_t unit : line) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
  const std::string path = sandbox::HostPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::vector<std::vector<std::string>> Events(const Result& result, const std::string& kind) {
  std::vector<std::vector<std::string>> found;
  for (const auto& fields : result.events) {
    // The kind field is dropped from each match, and empty lines never match.
    if (!fields.empty() && fields[0] == kind) found.emplace_back(fields.begin() + 1, fields.end());
  }
  return found;
}

std::vector<size_t> Find(const Result& result, const std::string& hex) {
  std::vector<size_t> found;
  // Indices follow the order the writes reached COM1:, so tests can compare positions.
  for (size_t i = 0; i < result.writes.size(); ++i) {
    if (result.writes[i].hex == hex) found.push_back(i);
  }
  return found;
}

}  // namespace player_run

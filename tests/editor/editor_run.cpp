/*
 * Turns a host folder into the emulated device root, reads and writes files there by device path,
 * builds timed scripts of taps, keys and dialog answers, and runs the editor with them. RunEditor
 * writes the script to a numbered file and points the CE_ variables at the device folder, the
 * script and an event log. It can lower the file size limit for the child alone, then waits for
 * the program and keeps the log's lines. Result's queries split each line into fields; Captions
 * and EditorClosed first find the editor's window by its creation with the program's caption, then
 * follow only events for that window's id. Screen points assume the 640 × 480 headless screen.
 */
#include "editor_run.h"

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ce/text.h>

#include "run_program.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace editor_run {
namespace {

// Bounds how long run_program::Finish waits for each run of the editor.
constexpr auto kRunTimeout = std::chrono::seconds(60);

using run_program::Fields;

}  // namespace

const std::string& Device() {
  // The lambda runs once, on the first call, creating the folder and exporting CE_ROOT; every
  // later call returns the same string.
  static const std::string device = [] {
    const std::string folder = sandbox::HostPath("device");
    fs::create_directories(folder);
    setenv("CE_ROOT", folder.c_str(), 1);
    return folder;
  }();
  return device;
}

std::string HostPath(std::string_view devicePath) {
  std::string path = Device();
  // Each backslash becomes a slash, so "\songs\a.mid" becomes Device() + "/songs/a.mid" and the
  // root "\" becomes Device() + "/".
  for (char c : devicePath) path += c == '\\' ? '/' : c;
  return path;
}

void PutFile(std::string_view devicePath, const Bytes& bytes) {
  const fs::path host = HostPath(devicePath);
  // Parent folders are made first so nested device paths such as "\lists\one.dkq" can be written;
  // an existing file is truncated.
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

Bytes FileBytes(std::string_view devicePath) {
  std::ifstream in(HostPath(devicePath), std::ios::binary);
  // A missing file gives an empty string, which is why tests compare against Bytes() for "nothing
  // written".
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(std::string_view devicePath) { return fs::exists(HostPath(devicePath)); }

Bytes ListBytes(const std::vector<std::string>& lines) {
  // Each UTF-16 unit goes low byte first, so {"a"} gives FF FE 61 00 0D 00 0A 00, and an empty
  // list gives just FF FE.
  Bytes bytes = "\xFF\xFE";
  for (const auto& line : lines) {
    for (char16_t unit : ce::Utf16FromUtf8(line) + u"\r\n") {
      bytes.push_back(static_cast<char>(unit & 0xFF));
      bytes.push_back(static_cast<char>(unit >> 8));
    }
  }
  return bytes;
}

std::vector<std::string> Result::MessageBoxes() const {
  std::vector<std::string> boxes;
  for (const auto& line : events) {
    const auto fields = Fields(line);
    // Only lines of exactly three fields that start with "messagebox" count.
    if (fields.size() == 3 && fields[0] == "messagebox") boxes.push_back(fields[1] + "|" + fields[2]);
  }
  return boxes;
}

std::vector<std::string> Result::Captions() const {
  std::vector<std::string> captions;
  std::string editor;
  for (const auto& line : events) {
    const auto fields = Fields(line);
    // The editor is the first window created with the program's caption; because `editor` is then
    // non-empty, later windows with that caption and title events of dialogs are ignored.
    if (fields.size() == 4 && fields[0] == "create" && editor.empty() && fields[3] == "Queuewright ver.1.02") {
      editor = fields[1];
      captions.push_back(fields[3]);
    } else if (fields.size() == 3 && fields[0] == "title" && fields[1] == editor) {
      captions.push_back(fields[2]);
    }
  }
  return captions;
}

bool Result::EditorClosed() const {
  std::string editor;
  for (const auto& line : events) {
    const auto fields = Fields(line);
    // Identifies the editor the same way as Captions; the first destroy event for its id answers
    // true.
    if (fields.size() == 4 && fields[0] == "create" && editor.empty() && fields[3] == "Queuewright ver.1.02")
      editor = fields[1];
    else if (fields.size() == 2 && fields[0] == "destroy" && fields[1] == editor)
      return true;
  }
  return false;
}

bool Result::Opened(std::string_view title) const {
  for (const auto& line : events) {
    const auto fields = Fields(line);
    // Either a window created with the title or one whose title later changed to it counts.
    if ((fields.size() == 4 && fields[0] == "create" && fields[3] == title) ||
        (fields.size() == 3 && fields[0] == "title" && fields[2] == title))
      return true;
  }
  return false;
}

// The editor's client area starts at (202, 148) when it is centred on the screen. The
// bar's buttons are 23 pixels wide from x 2, with a separator of 6 after the third; the
// list's rows are 14 pixels high from y 27.
constexpr int kClientLeft = 202, kClientTop = 148, kBarCentre = 12, kListTop = 27, kRowHeight = 14;
constexpr Point Button(int slot, bool afterSeparator) {
  // The 11 reaches the middle of a 23-pixel button; e.g. kAppend is Button(3, true) = (202 + 2 +
  // 69 + 6 + 11, 160) = (290, 160). The separator's 6 is added once, not per slot.
  return {kClientLeft + 2 + 23 * slot + (afterSeparator ? 6 : 0) + 11, kClientTop + kBarCentre};
}
const Point kNew = Button(0, false), kOpen = Button(1, false), kSave = Button(2, false), kAppend = Button(3, true),
            kAddFolder = Button(4, true), kAddFile = Button(5, true), kRemove = Button(6, true);
const Point kListBottom{kClientLeft + 98, kClientTop + 194};
// Row(0) is (242, 182) and Row(1) is (242, 196): the middle of each 14-pixel row.
Point Row(int row) { return {kClientLeft + 40, kClientTop + kListTop + kRowHeight * row + kRowHeight / 2}; }

Script& Script::Add(const std::string& action) {
  // Each action is stamped with the current time, and the clock then moves on by the gap, so Wait
  // only shifts the actions after it.
  text_ += std::to_string(at_) + " " + action + "\n";
  at_ += gap_;
  return *this;
}
Script& Script::Tap(Point p) { return Add("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
Script& Script::Key(std::string_view key) { return Add("key " + std::string(key)); }
Script& Script::Text(std::string_view text) { return Add("text " + std::string(text)); }
Script& Script::Press(std::string_view text) { return Add("press " + std::string(text)); }
Script& Script::Shot(std::string_view path) { return Add("shot " + std::string(path)); }
Script& Script::Choose(std::string_view devicePath) { return Text(devicePath).Press("OK"); }
Script& Script::AddFile(std::string_view devicePath) { return Tap(kAddFile).Choose(devicePath); }
// AddFolder(0) picks the root itself.
Script& Script::AddFolder(int levels) {
  Tap(kAddFolder);
  for (int i = 0; i < levels; ++i) Key("Right").Key("Down");
  return Press("OK");
}
Script& Script::Wait(int ms) {
  at_ += ms;
  return *this;
}
// Quit comes one gap after the last action, or later after a Wait.
std::string Script::Finish() const { return text_ + std::to_string(at_) + " quit\n"; }

Result RunEditor(const std::string& script, long fileSizeLimit) {
  static int runs = 0;
  // The counter gives each run in the process its own script and event files, so a second run does
  // not read the first run's log.
  const std::string name = "run" + std::to_string(++runs);
  const std::string scriptPath = sandbox::HostPath(name + ".script");
  const std::string eventsPath = sandbox::HostPath(name + ".events");
  std::ofstream(scriptPath) << script;
  setenv("CE_ROOT", Device().c_str(), 1);
  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_SCREEN", "640x480", 1);  // the places of kNew ... Row() stand on this screen
  // Left unset so message boxes stay open until the script presses an answer.
  unsetenv("CE_MESSAGEBOX");          // the boxes wait for the script's answers
  setenv("CE_SCRIPT", scriptPath.c_str(), 1);
  setenv("CE_EVENTS", eventsPath.c_str(), 1);

  // The limit and the ignored signal are inherited by the program alone.
  rlimit saved{};
  if (fileSizeLimit > 0) {
    // The limit and the ignored SIGXFSZ are set before Start so the child inherits them: a write
    // past the limit then fails instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const int pid = run_program::Start({QUEUEWRIGHT});
  if (fileSizeLimit > 0) {
    // Restored right after the start, so the test process's own writes are not capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
  }
  unsetenv("CE_SCRIPT");

  Result result;
  // If the start fails, exitCode stays -1 and events stay empty, so the tests' exit-code
  // assertions fail.
  if (pid < 0) return result;
  result.exitCode = run_program::Finish(pid, kRunTimeout);
  result.events = run_program::Lines(eventsPath);
  return result;
}

}  // namespace editor_run

#include "editor_run.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <ce/text.h>

#include "sandbox.h"

extern char** environ;

namespace fs = std::filesystem;

namespace editor_run {
namespace {

constexpr auto kRunTimeout = std::chrono::seconds(60);

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

std::vector<std::string> Lines(const std::string& hostPath) {
  std::vector<std::string> lines;
  std::ifstream in(hostPath);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

const std::string& Device() {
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
  for (char c : devicePath) path += c == '\\' ? '/' : c;
  return path;
}

void PutFile(std::string_view devicePath, const Bytes& bytes) {
  const fs::path host = HostPath(devicePath);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

Bytes FileBytes(std::string_view devicePath) {
  std::ifstream in(HostPath(devicePath), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(std::string_view devicePath) { return fs::exists(HostPath(devicePath)); }

Bytes ListBytes(const std::vector<std::string>& lines) {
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
    if (fields.size() == 3 && fields[0] == "messagebox") boxes.push_back(fields[1] + "|" + fields[2]);
  }
  return boxes;
}

std::vector<std::string> Result::Captions() const {
  std::vector<std::string> captions;
  std::string editor;
  for (const auto& line : events) {
    const auto fields = Fields(line);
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
  return {kClientLeft + 2 + 23 * slot + (afterSeparator ? 6 : 0) + 11, kClientTop + kBarCentre};
}
const Point kNew = Button(0, false), kOpen = Button(1, false), kSave = Button(2, false), kAppend = Button(3, true),
            kAddFolder = Button(4, true), kAddFile = Button(5, true), kRemove = Button(6, true);
const Point kListBottom{kClientLeft + 98, kClientTop + 194};
Point Row(int row) { return {kClientLeft + 40, kClientTop + kListTop + kRowHeight * row + kRowHeight / 2}; }

long PixelAt(const std::string& pngPath, Point p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngPath.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  const long width = image.width, height = image.height;
  png_image_free(&image);
  if (!read || p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return -1;
  const unsigned char* pixel = &rgb[(static_cast<size_t>(p.y) * width + p.x) * 3];
  return pixel[0] << 16 | pixel[1] << 8 | pixel[2];
}

Script& Script::Add(const std::string& action) {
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
Script& Script::AddFolder(int levels) {
  Tap(kAddFolder);
  for (int i = 0; i < levels; ++i) Key("Right").Key("Down");
  return Press("OK");
}
std::string Script::Finish() const { return text_ + std::to_string(at_) + " quit\n"; }

Result RunEditor(const std::string& script, long fileSizeLimit) {
  static int runs = 0;
  const std::string name = "run" + std::to_string(++runs);
  const std::string scriptPath = sandbox::HostPath(name + ".script");
  const std::string eventsPath = sandbox::HostPath(name + ".events");
  std::ofstream(scriptPath) << script;
  setenv("CE_ROOT", Device().c_str(), 1);
  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_SCREEN", "640x480", 1);  // the places of kNew ... Row() stand on this screen
  unsetenv("CE_MESSAGEBOX");          // the boxes wait for the script's answers
  setenv("CE_SCRIPT", scriptPath.c_str(), 1);
  setenv("CE_EVENTS", eventsPath.c_str(), 1);

  // The limit and the ignored signal are inherited by the program alone.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  rlimit saved{};
  if (fileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  char program[] = QUEUEWRIGHT;
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, nullptr, &attributes, argv, environ);
  if (fileSizeLimit > 0) {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
  }
  posix_spawnattr_destroy(&attributes);
  unsetenv("CE_SCRIPT");

  Result result;
  if (spawned != 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.events = Lines(eventsPath);
  return result;
}

}  // namespace editor_run

#include "player_run.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ce/gdi.h>
#include <ce/registry.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace player_run {
namespace {

constexpr auto kRunTimeout = std::chrono::seconds(60);
constexpr const char16_t* kSettingsKey = u"Software\\VivavarUV Uzazuzaze\\Melodeck";

int runs = 0;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void StoreDeviceName() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return;
  const char16_t name[] = u"COM1:";
  RegSetValueExW(key, u"DeviceName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof(name));
  RegCloseKey(key);
}

}  // namespace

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
  if (!ReadValue(name, type, reinterpret_cast<BYTE*>(&value), size) || type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return static_cast<LONG>(value);
}

std::optional<std::u16string> StoredText(const char16_t* name) {
  char16_t text[256] = {};
  DWORD type = 0, size = sizeof text - sizeof text[0];  // room for a terminator the value may lack
  if (!ReadValue(name, type, reinterpret_cast<BYTE*>(text), size) || type != REG_SZ) return std::nullopt;
  return std::u16string(text);
}

COLORREF Shot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

Shot ReadShot(const std::string& hostPath) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
  } else {
    shot.rgb.clear();
  }
  png_image_free(&image);
  return shot;
}

Running Start(const Options& options) {
  sandbox::Folder();
  const std::string n = std::to_string(++runs);
  Running running{-1, sandbox::HostPath("capture-" + n + ".log"), sandbox::HostPath("events-" + n + ".log")};
  std::remove(running.capture.c_str());
  std::remove(running.events.c_str());
  const std::string script = sandbox::HostPath("script-" + n + ".txt");
  Write(script, options.script);
  if (options.deviceName) StoreDeviceName();

  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_COM1", ("capture:" + running.capture).c_str(), 1);
  setenv("CE_EVENTS", running.events.c_str(), 1);
  setenv("CE_SCRIPT", script.c_str(), 1);
  if (options.autoMessageBoxes)
    setenv("CE_MESSAGEBOX", "auto", 1);
  else
    unsetenv("CE_MESSAGEBOX");

  std::vector<std::string> arguments{MELODECK};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, MELODECK, nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
  running.pid = pid;
  return running;
}

Result Finish(const Running& running) {
  Result result;
  if (running.pid > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    int status = 0;
    while (waitpid(running.pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(running.pid, SIGKILL);
        waitpid(running.pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  result.writes = sandbox::ReadCapture(running.capture);
  std::ifstream in(running.events);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    result.events.push_back(fields);
  }
  return result;
}

Result Run(const Options& options) { return Finish(Start(options)); }

std::vector<std::vector<std::string>> Events(const Result& result, const std::string& kind) {
  std::vector<std::vector<std::string>> found;
  for (const auto& fields : result.events) {
    if (!fields.empty() && fields[0] == kind) found.emplace_back(fields.begin() + 1, fields.end());
  }
  return found;
}

std::vector<size_t> Find(const Result& result, const std::string& hex) {
  std::vector<size_t> found;
  for (size_t i = 0; i < result.writes.size(); ++i) {
    if (result.writes[i].hex == hex) found.push_back(i);
  }
  return found;
}

}  // namespace player_run

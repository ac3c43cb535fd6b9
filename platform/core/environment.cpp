/*
 * Reads the layer's settings from the environment, treating an empty value as unset, and derives
 * the host folders that stand for the device root and hold device state.
 */
#include "core/environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ce {

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string RootFolder() {
  const char* root = Setting("CE_ROOT");
  std::string folder = root ? root : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string StateFolder() {
  std::string folder;
  if (const char* state = Setting("CE_STATE")) {
    folder = state;
  } else if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) {
    folder = std::string(xdg) + "/melodeck";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/state/melodeck";
  } else {
    folder = "/tmp/melodeck-state";
  }
  // A failure to create the folder is ignored, and its path is still returned.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace ce

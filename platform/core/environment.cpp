#include "core/environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ce {

std::string RootFolder() {
  const char* root = std::getenv("CE_ROOT");
  std::string folder = (root && *root) ? root : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string StateFolder() {
  std::string folder;
  if (const char* state = std::getenv("CE_STATE"); state && *state) {
    folder = state;
  } else if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) {
    folder = std::string(xdg) + "/melodeck";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/state/melodeck";
  } else {
    folder = "/tmp/melodeck-state";
  }
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

}  // namespace ce

// Resource scripts: the bitmaps, icons and dialogs of one program, by number (the
// language is described in resources/README.md).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct Resource {
  uint16_t type;  // RT_BITMAP, RT_ICON, RT_GROUP_ICON or RT_DIALOG as a number
  uint16_t id;
  std::vector<uint8_t> data;
};

struct Script {
  std::vector<Resource> resources;
  std::vector<std::string> files;  // the script and every file it made use of
};

// On failure `error` says where and why ("file:line: reason").
bool CompileScript(const std::string& path, Script* script, std::string* error);

}  // namespace rc

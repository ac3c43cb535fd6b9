// Open registry keys behind HKEY numbers of their own, apart from the kernel's handles.
// The predefined roots are no entries: they stand for their root's top key.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ce/registry.h"

namespace ce::registry {

struct OpenKey {
  int64_t root = 0;     // 0 classes root, 1 current user, 2 local machine
  std::u16string path;  // below the root, as first spelled; empty for the root itself
  int64_t id = -1;      // the key's row; -1 for a root, found by its path
};

HKEY InsertKey(OpenKey key);
// The open key or root an HKEY stands for; nothing for a closed or foreign one.
std::optional<OpenKey> LookupKey(HKEY key);
bool RemoveKey(HKEY key);
bool IsRoot(HKEY key);

}  // namespace ce::registry

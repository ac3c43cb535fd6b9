// Key names as cereg takes them: a root (HKCU, HKLM, HKCR or their full names, in any
// case) and the path below it, "HKCU\Software\VivavarUV Uzazuzaze\Melodeck".
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ce/registry.h"

struct KeyName {
  HKEY root;
  std::u16string path;  // empty for the root itself
};

std::optional<KeyName> ParseKeyName(std::string_view text);

// Default values of keys under HKEY_CLASSES_ROOT, where the file associations live, read and
// written through the layer's registry.
#pragma once
#include <optional>
#include <string>

namespace classes_root {

// The key's default value when the key exists and the value is a REG_SZ; else none.
std::optional<std::u16string> Default(const std::u16string& path);
// Creates the key when missing and sets its default value (REG_SZ, terminator included).
bool SetDefault(const std::u16string& path, const std::u16string& value);

}  // namespace classes_root

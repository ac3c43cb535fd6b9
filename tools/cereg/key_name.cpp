/*
 * Splits a key name at its first backslash and matches the part before it against three roots, by
 * short or full name and in any case. It returns that root with the rest of the text as a UTF-16
 * path.
 */
#include "key_name.h"

#include <algorithm>
#include <cctype>

#include "ce/text.h"

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}

}  // namespace

std::optional<KeyName> ParseKeyName(std::string_view text) {
  static const struct {
    const char* shortName;
    const char* fullName;
    HKEY root;
  } kRoots[] = {{"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}};
  // With no backslash the whole text is the root and the path stays empty, so "hkcu" alone names
  // HKEY_CURRENT_USER itself.
  const size_t split = text.find('\\');
  const std::string root = Upper(text.substr(0, split));
  for (const auto& entry : kRoots) {
    if (root == entry.shortName || root == entry.fullName) {
      const std::string_view path = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
      return KeyName{entry.root, ce::Utf16FromUtf8(path)};
    }
  }
  return std::nullopt;
}

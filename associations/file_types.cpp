#include "associations/file_types.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <ce/text.h>

#include <optional>
#include <string>

namespace associations {
namespace {

// Long enough for any device path; a longer one is cut short and then not used.
constexpr DWORD kPathChars = 1024;
// Longest default value read back to compare with what Write leaves.
constexpr DWORD kValueChars = kPathChars + 8;

// This program's path, or none when it is missing or did not fit.
std::optional<std::u16string> ProgramPath() {
  WCHAR module[kPathChars] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, kPathChars);
  if (length == 0 || length >= kPathChars) return std::nullopt;
  return std::u16string(module, length);
}

std::u16string OpenCommand(const std::u16string& program) { return u"\"" + program + u"\" %1"; }

// Creates or opens HKEY_CLASSES_ROOT\`path`, sets its default value to `value` (REG_SZ,
// terminator included) and closes it again. Answers whether the value was written.
bool WriteDefaultValue(const std::u16string& path, LPCWSTR keyClass, const std::u16string& value) {
  std::u16string classText(keyClass);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, classText.data(), 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
  const bool written =
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// The default value of HKEY_CLASSES_ROOT\`path` when it is a text that fits; else none.
std::optional<std::u16string> ReadDefaultValue(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  WCHAR value[kValueChars] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof value - sizeof value[0];  // room for a terminator the value may lack
  const bool read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_SZ;
  RegCloseKey(key);
  if (!read) return std::nullopt;
  return std::u16string(value);
}

}  // namespace

bool Write(const FileType& type) {
  // A program path that is missing or cut short would start the wrong program.
  const std::optional<std::u16string> program = ProgramPath();
  if (!program) return false;
  const std::u16string typeKey(type.typeKey);
  WCHAR icon[16] = {};
  wsprintfW(icon, u",-%d", type.icon);

  // Every key is tried even after a failure, as the shell can use whatever was written.
  bool written = WriteDefaultValue(type.extension, type.extension, typeKey);
  written &= WriteDefaultValue(typeKey, type.typeKey, type.description);
  written &= WriteDefaultValue(typeKey + u"\\DefaultIcon", u"DefaultIcon", *program + icon);
  written &= WriteDefaultValue(typeKey + u"\\Shell\\Open\\Command", u"Commnad", OpenCommand(*program));
  return written;
}

bool NamesThisProgram(const FileType& type) {
  const std::optional<std::u16string> program = ProgramPath();
  if (!program || ReadDefaultValue(type.extension) != std::u16string(type.typeKey)) return false;
  return ReadDefaultValue(std::u16string(type.typeKey) + u"\\Shell\\Open\\Command") == OpenCommand(*program);
}

bool RemoveOwn(const FileType& type) {
  return NamesThisProgram(type) && RegDeleteKeyW(HKEY_CLASSES_ROOT, type.extension) == ERROR_SUCCESS;
}

}  // namespace associations

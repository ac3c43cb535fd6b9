#include "shell/associations.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <ce/text.h>

#include <string>

namespace {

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

}  // namespace

bool AssociateExtension(LPCWSTR extension, LPCWSTR description, int iconResource) {
  // A program path that is missing or cut short would start the wrong program: write nothing.
  WCHAR module[1024] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, 1024);
  if (length == 0 || length >= 1024) return false;
  const std::u16string program(module, length);

  const std::u16string fileType = std::u16string(extension) + u"file";
  const std::u16string dotted = u"." + std::u16string(extension);
  WCHAR icon[16] = {};
  wsprintfW(icon, u",-%d", iconResource);

  // Every key is tried even after a failure, as the shell can use whatever was written.
  bool written = WriteDefaultValue(dotted, dotted.c_str(), fileType);
  written &= WriteDefaultValue(fileType, fileType.c_str(), description);
  written &= WriteDefaultValue(fileType + u"\\DefaultIcon", u"DefaultIcon", program + icon);
  written &= WriteDefaultValue(fileType + u"\\Shell\\Open\\Command", u"Commnad", u"\"" + program + u"\" %1");
  return written;
}

bool AssociatePlaylistFiles() { return AssociateExtension(u"dkq", u"演奏ﾘｽﾄﾌｧｲﾙ", 102); }

bool AssociateSongFiles() { return AssociateExtension(u"mid", u"MIDI演奏ﾌｧｲﾙ", 101); }

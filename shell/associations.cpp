#include "shell/associations.h"

#include <ce/process.h>
#include <ce/registry.h>
#include <ce/text.h>

#include <string>

namespace {

// Creates or opens HKEY_CLASSES_ROOT\`path`, sets its default value to `value` (REG_SZ,
// terminator included) and closes it again.
void WriteDefaultValue(const std::u16string& path, LPCWSTR keyClass, const std::u16string& value) {
  std::u16string classText(keyClass);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, classText.data(), 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return;
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
}

}  // namespace

bool AssociateExtension(LPCWSTR extension, LPCWSTR description, int iconResource) {
  // A program path that is missing or cut short would start the wrong program: write nothing.
  WCHAR module[1024] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, 1024);
  if (length == 0 || length >= 1024) return true;
  const std::u16string program(module, length);

  const std::u16string fileType = std::u16string(extension) + u"file";
  const std::u16string dotted = u"." + std::u16string(extension);
  WCHAR icon[16] = {};
  wsprintfW(icon, u",-%d", iconResource);

  WriteDefaultValue(dotted, dotted.c_str(), fileType);
  WriteDefaultValue(fileType, fileType.c_str(), description);
  WriteDefaultValue(fileType + u"\\DefaultIcon", u"DefaultIcon", program + icon);
  WriteDefaultValue(fileType + u"\\Shell\\Open\\Command", u"Commnad", u"\"" + program + u"\" %1");
  return true;
}

bool AssociatePlaylistFiles() { return AssociateExtension(u"dkq", u"演奏ﾘｽﾄﾌｧｲﾙ", 102); }

bool AssociateSongFiles() { return AssociateExtension(u"mid", u"MIDI演奏ﾌｧｲﾙ", 101); }

// cereg: reads and writes the layer's registry from a shell.
//   cereg set KEY NAME TYPE DATA    TYPE is REG_SZ or REG_DWORD (decimal, negative allowed)
//   cereg query KEY [NAME]          one line per value: name, type, data, tab-separated
//   cereg delete KEY [NAME]         a value, or the key with everything below it
//   cereg --help, cereg --version   the usage or the version, on standard output
// Exit status: 0 done, 1 the key or value is missing (or the registry failed), 2 usage.
// It uses the registry of the state folder CE_STATE names, as the programs do.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ce/registry.h"
#include "ce/text.h"
#include "key_name.h"

namespace {

constexpr int kDone = 0;
constexpr int kMissing = 1;
constexpr int kUsageError = 2;

constexpr const char* kVersion = "cereg 1.0\n";
constexpr const char* kUsage =
    "usage: cereg set KEY NAME REG_SZ|REG_DWORD DATA\n"
    "       cereg query KEY [NAME]\n"
    "       cereg delete KEY [NAME]\n"
    "       cereg --help | --version\n"
    "KEY: HKCU\\path, HKLM\\path or HKCR\\path\n"
    "The registry is the one of the state folder CE_STATE names (default ~/.local/state/melodeck).\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "cereg: %s\n%s", problem, kUsage);
  return kUsageError;
}

// Every registry error gives status 1; only ERROR_FILE_NOT_FOUND gets the "not found" wording, and
// the others show the numeric code.
int Failed(const char* what, const char* name, LONG error) {
  if (error == ERROR_FILE_NOT_FOUND) {
    std::fprintf(stderr, "cereg: %s not found: %s\n", what, name);
  } else {
    std::fprintf(stderr, "cereg: %s %s: registry error %ld\n", what, name, static_cast<long>(error));
  }
  return kMissing;
}

// Formats a value's type and data for one tab-separated line. A 4-byte REG_DWORD is read as
// signed, so 4294967295 stored by set prints as -1; a REG_DWORD of any other size falls through to
// the hex listing under its type number.
std::string Describe(DWORD type, const std::vector<BYTE>& data) {
  if (type == REG_DWORD && data.size() == 4) {
    int32_t value;
    std::memcpy(&value, data.data(), 4);
    return "REG_DWORD\t" + std::to_string(value);
  }
  if (type == REG_SZ) {
    // Halving the size drops an odd trailing byte, and the text is cut at the first NUL, so the
    // terminator that set stores does not print.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    return "REG_SZ\t" + ce::Utf8FromUtf16(text.substr(0, text.find(u'\0')));
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The remaining types print each byte as two uppercase hex digits separated by spaces; for
  // example, bytes 10 and 255 give "0A FF".
  std::string line = type == REG_BINARY ? "REG_BINARY\t" : "type " + std::to_string(type) + "\t";
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) line += ' ';
    line += kHex[data[i] >> 4];
    line += kHex[data[i] & 0xF];
  }
  return line;
}

// Asks first with no buffer to learn the size, then reads into a buffer of that size;
// ERROR_MORE_DATA updates size and the loop retries. It returns the last code, so any other
// failure reaches the caller.
LONG PrintValue(HKEY key, const std::u16string& name) {
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> data;
  // The value may grow between the two calls when another program writes it.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    data.resize(size);
    rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (rc == ERROR_SUCCESS) {
      data.resize(size);
      std::printf("%s\t%s\n", ce::Utf8FromUtf16(name).c_str(), Describe(type, data).c_str());
      break;
    }
  }
  return rc;
}

// With a name, prints that one value. Otherwise it enumerates names by index from 0 until
// ERROR_NO_MORE_ITEMS and reads each through PrintValue; the first failure stops the listing with
// status 1.
int Query(HKEY key, const char* keyText, const char* name) {
  if (name) {
    const LONG rc = PrintValue(key, ce::Utf16FromUtf8(name));
    return rc == ERROR_SUCCESS ? kDone : Failed("value", name, rc);
  }
  for (DWORD index = 0;; ++index) {
    WCHAR valueName[256];
    // chars is an in-out count, capacity in and name length out, which is why it is set afresh for
    // each index.
    DWORD chars = 256;
    LONG rc = RegEnumValueW(key, index, valueName, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return kDone;
    if (rc == ERROR_SUCCESS) rc = PrintValue(key, valueName);
    if (rc != ERROR_SUCCESS) return Failed("values of", keyText, rc);
  }
}

// Writes one value to an open key. Bad data or an unknown type is a usage error (status 2); a
// registry failure is status 1.
int Set(HKEY key, const char* name, const char* type, const char* text) {
  const std::u16string valueName = ce::Utf16FromUtf8(name);
  LONG rc;
  if (!std::strcmp(type, "REG_DWORD")) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // errno catches overflow of long long, end == text catches a missing number and *end catches
    // trailing characters. The range admits both the signed and the unsigned 32-bit reading.
    if (errno || end == text || *end || value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) {
      return Usage("REG_DWORD data must be a decimal number from -2147483648 to 4294967295");
    }
    const auto stored = static_cast<DWORD>(value);  // negative numbers as two's complement
    // So -1 and 4294967295 store the same four bytes.
    rc = RegSetValueExW(key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), 4);
  } else if (!std::strcmp(type, "REG_SZ")) {
    const std::u16string data = ce::Utf16FromUtf8(text);
    // The size counts the terminating NUL, so "abc" is written as 8 bytes.
    rc = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
  } else {
    return Usage("TYPE must be REG_SZ or REG_DWORD");
  }
  return rc == ERROR_SUCCESS ? kDone : Failed("value", name, rc);
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are recognised only as the sole argument. They print to standard output
  // with status 0, while usage errors go to standard error.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    std::fputs(std::strcmp(argv[1], "--help") == 0 ? kUsage : kVersion, stdout);
    return kDone;
  }
  if (argc < 3) return Usage("missing command or key");
  const std::string command = argv[1];
  const auto keyName = ParseKeyName(argv[2]);
  if (!keyName) return Usage("KEY must start with HKCU, HKLM or HKCR");
  // extra counts the words after KEY: set needs exactly NAME TYPE DATA, and query and delete take
  // at most NAME.
  const int extra = argc - 3;

  if (command == "set" && extra == 3) {
    HKEY key;
    // set creates the key when it is missing, then writes the value and closes the key whatever
    // Set returns.
    const LONG rc = RegCreateKeyExW(keyName->root, keyName->path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return Failed("key", argv[2], rc);
    const int status = Set(key, argv[3], argv[4], argv[5]);
    RegCloseKey(key);
    return status;
  }
  if ((command == "query" || command == "delete") && extra <= 1) {
    const char* name = extra == 1 ? argv[3] : nullptr;
    if (command == "delete" && !name) {
      // With no NAME, delete removes the key by its path from the root, so a bare root has nothing
      // to remove; the key is never opened.
      if (keyName->path.empty()) return Usage("a root cannot be deleted");
      const LONG rc = RegDeleteKeyW(keyName->root, keyName->path.c_str());
      return rc == ERROR_SUCCESS ? kDone : Failed("key", argv[2], rc);
    }
    HKEY key;
    // Querying or deleting a value needs the key to exist already; once opened, it is closed on
    // each path below.
    const LONG rc = RegOpenKeyExW(keyName->root, keyName->path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (rc != ERROR_SUCCESS) return Failed("key", argv[2], rc);
    int status;
    if (command == "query") {
      status = Query(key, argv[2], name);
    } else {
      const LONG deleted = RegDeleteValueW(key, ce::Utf16FromUtf8(name).c_str());
      status = deleted == ERROR_SUCCESS ? kDone : Failed("value", name, deleted);
    }
    RegCloseKey(key);
    return status;
  }
  return Usage("unknown command or wrong number of arguments");
}

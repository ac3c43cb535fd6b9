#include "editor/list_file.h"

#include <ce/files.h>

namespace editor {
namespace {

constexpr char16_t kCr = 0x000D;
constexpr char16_t kLf = 0x000A;
// How many numbered names beside a target are tried for the temporary and the old file.
constexpr int kFreshNameTries = 100;

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    if (!IsOpen()) return true;
    const bool closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// The text after the byte-order mark, in whole code units. A U+0000 may end the text only
// as its last unit: anything after one could not be shown, so such a file is refused.
std::optional<std::u16string> ReadText(LPCWSTR path) {
  FileHandle file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return std::nullopt;
  DWORD sizeHigh = 0;
  const DWORD size = GetFileSize(file.Get(), &sizeHigh);
  if (sizeHigh != 0 || size < kMinListBytes || size > kMaxListBytes) return std::nullopt;
  std::string bytes(size, '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.data(), size, &read, nullptr) || read != size) return std::nullopt;
  if (static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE) return std::nullopt;
  std::u16string text;
  text.reserve((size - 2) / 2);
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8);
    text.push_back(unit);
  }
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos && end + 1 != text.size()) return std::nullopt;
  if (end != std::u16string::npos) text.pop_back();
  return text;
}

std::string Utf16LeBytes(const Entries& entries) {
  std::string bytes = "\xFF\xFE";
  auto put = [&bytes](char16_t unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  };
  for (const auto& entry : entries) {
    for (char16_t unit : entry) put(unit);
    put(kCr);
    put(kLf);
  }
  return bytes;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A name beside `path` for the temporary or the old file: "." + tag + a number after the
// file's name, or in place of the name's last characters when appending could make the
// path or the name too long for the device or the host (each character of a name of up
// to kAppendableName takes at most three bytes on the host, leaving room for the ending).
std::u16string NumberedName(const std::u16string& path, std::u16string_view tag, int number) {
  constexpr size_t kAppendableName = 80;
  std::u16string ending = u"." + std::u16string(tag);
  for (char c : std::to_string(number)) ending.push_back(static_cast<char16_t>(c));
  const size_t nameStart = path.find_last_of(u"\\/") + 1;
  const size_t nameLength = path.size() - nameStart;
  if (path.size() + ending.size() < MAX_PATH && nameLength + ending.size() <= kAppendableName) return path + ending;
  std::u16string stem = path.substr(0, nameStart + (nameLength > ending.size() ? nameLength - ending.size() : 0));
  if (stem.size() > nameStart && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) stem.pop_back();  // half a pair
  return stem + ending;
}

// Creates a new file beside `path` and writes `bytes` to it, all of them, flushed to the
// device. Answers its name, or nothing (and no file left behind) on any failure.
std::optional<std::u16string> WriteBeside(const std::u16string& path, const std::string& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return std::nullopt;
  for (int number = 1; number <= kFreshNameTries; ++number) {
    const std::u16string name = NumberedName(path, u"new", number);
    FileHandle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
      if (Exists(name)) continue;
      return std::nullopt;
    }
    const DWORD size = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    DWORD sizeHigh = 0;
    const bool whole = WriteFile(file.Get(), bytes.data(), size, &written, nullptr) && written == size &&
                       FlushFileBuffers(file.Get()) && GetFileSize(file.Get(), &sizeHigh) == size && sizeHigh == 0;
    if (file.Close() && whole) return name;
    DeleteFileW(name.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// Moves `from` to a fresh name beside it; answers that name, or nothing when it cannot.
std::optional<std::u16string> MoveAside(const std::u16string& from) {
  for (int number = 1; number <= kFreshNameTries; ++number) {
    const std::u16string name = NumberedName(from, u"old", number);
    if (MoveFileW(from.c_str(), name.c_str())) return name;
    if (!Exists(name)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Entries> ReadListFile(LPCWSTR path) {
  const auto text = ReadText(path);
  if (!text) return std::nullopt;
  Entries entries;
  size_t start = 0;
  for (size_t i = 0; i + 1 < text->size(); ++i) {
    if ((*text)[i] != kCr || (*text)[i + 1] != kLf) continue;
    if (entries.size() == kMaxListLines) return std::nullopt;
    entries.push_back(text->substr(start, i - start));
    start = i + 2;
    ++i;
  }
  // Text after the last CR LF is a line of its own, so that a save keeps it.
  if (start < text->size()) {
    if (entries.size() == kMaxListLines) return std::nullopt;
    entries.push_back(text->substr(start));
  }
  return entries;
}

bool WriteListFile(LPCWSTR path, const Entries& entries) {
  const std::u16string target = path;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const auto fresh = WriteBeside(target, Utf16LeBytes(entries));
  if (!fresh) return false;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileW(fresh->c_str(), path)) return true;
    DeleteFileW(fresh->c_str());
    return false;
  }
  // The old file steps aside first, so it comes back if the new one cannot take its place.
  const auto old = MoveAside(target);
  if (!old) {
    DeleteFileW(fresh->c_str());
    return false;
  }
  if (!MoveFileW(fresh->c_str(), path)) {
    MoveFileW(old->c_str(), path);
    DeleteFileW(fresh->c_str());
    return false;
  }
  DeleteFileW(old->c_str());
  return true;
}

std::u16string SavePathFromDialog(std::u16string_view chosen) {
  if (chosen.starts_with(u"\\\\")) return std::u16string(chosen.substr(1)) + u"dkq";
  return std::u16string(chosen);
}

}  // namespace editor

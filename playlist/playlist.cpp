#include "playlist/playlist.h"

#include <ce/files.h>
#include <ce/text.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr char16_t kBackslash = u'\\';

// Closes the list file on every way out of the reader.
class OpenFile {
 public:
  explicit OpenFile(HANDLE handle) : handle_(handle) {}
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  void Close() {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// The list text after the byte-order mark, decoded as UTF-16LE. An odd last byte is the
// low half of a character whose high half is zero; the first U+0000 ends the text.
std::u16string DecodeText(const std::vector<BYTE>& bytes, size_t count) {
  std::u16string text;
  text.reserve((count + 1) / 2);
  for (size_t i = 0; i < count; i += 2) {
    const char16_t low = bytes[i];
    const char16_t high = i + 1 < count ? bytes[i + 1] : 0;
    const char16_t unit = static_cast<char16_t>(low | (high << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Length of a text in a fixed array, which may lack its terminator.
size_t BoundedLength(const WCHAR* text, size_t capacity) {
  size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  return length;
}

Unexpected<PlaylistError> Refusal(PlaylistErrc reason, DWORD code = ERROR_SUCCESS) {
  return Unexpected<PlaylistError>(PlaylistError{reason, code});
}

}  // namespace

Expected<void, PlaylistError> Playlist::ReadPlaylist(LPCWSTR path) {
  ClearPlaylist();
  overflow_ = 0;

  OpenFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
  if (!file.IsOpen()) return Refusal(PlaylistErrc::kCannotOpen, GetLastError());

  const DWORD size = GetFileSize(file.Get(), nullptr);
  if (size == INVALID_FILE_SIZE) return Refusal(PlaylistErrc::kBadSize, GetLastError());
  if (size > kMaxFileBytes || size < kMinFileBytes) return Refusal(PlaylistErrc::kBadSize);

  BYTE mark[2] = {};
  DWORD got = 0;
  if (!ReadFile(file.Get(), mark, sizeof mark, &got, nullptr)) {
    return Refusal(PlaylistErrc::kNotUnicode, GetLastError());
  }
  if (got != sizeof mark || mark[0] != 0xFF || mark[1] != 0xFE) return Refusal(PlaylistErrc::kNotUnicode);

  // A short read (the file shrank meanwhile) keeps only what arrived.
  std::vector<BYTE> bytes(size - 2);
  got = 0;
  if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
  file.Close();
  const std::u16string text = DecodeText(bytes, std::min<size_t>(got, bytes.size()));

  // Every item ends at a CR LF; text after the last one is not an item.
  const std::u16string_view lines(text);
  size_t start = 0;
  for (size_t end = lines.find(kLineEnd); end != std::u16string_view::npos; end = lines.find(kLineEnd, start)) {
    const std::u16string item(lines.substr(start, end - start));
    if (!item.empty() && item.back() == kBackslash) {
      AddFolderSongs(item.c_str());
    } else {
      AddEntry(item);
    }
    start = end + kLineEnd.size();
  }

  if (overflow_ > 0) {
    ClearPlaylist();
    overflow_ = 0;
    return Refusal(PlaylistErrc::kTooManyEntries);
  }
  if (entries_.empty()) return Refusal(PlaylistErrc::kNoEntries);

  played_.fill(false);
  active_ = true;
  return {};
}

void Playlist::AddFolderSongs(LPCWSTR folder) {
  const size_t length = wcslen(folder);
  if (length > kMaxFolderChars) return;

  WCHAR pattern[MAX_PATH] = {};
  wcscpy(pattern, folder);
  wcscat(pattern, u"*.mid");

  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW(pattern, &found);
  if (find == INVALID_HANDLE_VALUE || find == nullptr) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::u16string path(folder, length);
    path.append(found.cFileName, BoundedLength(found.cFileName, MAX_PATH));
    AddEntry(std::move(path));
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

void Playlist::ClearPlaylist() {
  entries_.clear();
  entries_.shrink_to_fit();
  active_ = false;
}

int Playlist::PlayOrder(Order request) {
  const int count = Count();
  if (count == 0) return 0;
  switch (request) {
    case Order::First:
      current_ = 0;
      played_[0] = true;
      return 1;
    case Order::Next:
      if (current_ >= 0 && current_ < count - 1) {
        ++current_;
        return 1;
      }
      current_ = 0;
      return 0;
    case Order::Previous:
      if (current_ > 0 && current_ < count) {
        --current_;
        return 1;
      }
      current_ = count - 1;
      return 0;
    case Order::Random:
      return ChooseRandom();
  }
  return 0;
}

LPCWSTR Playlist::Entry(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return entries_[static_cast<size_t>(position)].c_str();
}

void Playlist::AddEntry(std::u16string path) {
  if (entries_.size() >= kMaxEntries) {
    ++overflow_;
    return;
  }
  entries_.push_back(std::move(path));
}

// Random without repetition: unplayed entries first; once all have played, a new cycle
// starts and may begin with the entry that ended the last one.
int Playlist::ChooseRandom() {
  const auto count = static_cast<DWORD>(Count());
  bool unplayedLeft = false;
  for (DWORD i = 0; i < count; ++i) unplayedLeft = unplayedLeft || !played_[i];

  int answer = 1;
  DWORD chosen = Random() % count;
  if (unplayedLeft) {
    while (played_[chosen]) chosen = Random() % count;
  } else {
    for (DWORD i = 0; i < count; ++i) played_[i] = false;
    answer = 0;
  }
  played_[chosen] = true;
  current_ = static_cast<int>(chosen);
  return answer;
}

// Folder search: names in order, hidden names, patterns without regard to case, folders and sizes, links and
// the host's virtual folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <vector>

#include "ce/files.h"
#include "ce/text.h"

namespace fs = std::filesystem;

class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; if it fails,
    // the ASSERT ends SetUp and the test.
    char pattern[] = "/tmp/files-find-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("CE_ROOT", root_.c_str(), 1);
    // Sub.mid is a folder whose name still matches *.mid, so the patterns must report folders as
    // well as files; create_directories makes Music on the way.
    fs::create_directories(root_ / "Music" / "Sub.mid");
    // The names include two that differ only in case (b.mid and B.mid), a non-ASCII name, a dot
    // name and d.midi, which *.mid must not match. Each file holds its own name, so its size
    // equals the UTF-8 length of that name.
    for (const char* name : {"b.mid", "A.MID", "c.Mid", "notes.txt", "d.midi", "曲.mid", ".hidden.mid", "B.mid"}) {
      std::ofstream(root_ / "Music" / name) << name;
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // Names in the order the search gives them, folders marked with a trailing "/".
  std::vector<std::string> Find(const char16_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    // FindFirstFileW fills data with the first match itself, which is why the loop is do-while;
    // when nothing matches, the list stays empty.
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = ce::Utf8FromUtf16(data.cFileName);
      // Folders get a trailing "/" and skip the size check. For a file, the size must equal the
      // name's UTF-8 length, for example 7 bytes for "曲.mid" (3 for the kanji, 4 for ".mid").
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name += "/";
      else EXPECT_EQ(data.nFileSizeLow, ce::Utf8FromUtf16(data.cFileName).size());  // each file holds its name
      names.push_back(name);
    } while (FindNextFileW(find, &data));
    // Any failure of FindNextFileW ends the loop; only ERROR_NO_MORE_FILES counts as a normal end,
    // so an enumeration cut off by another error fails here.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  fs::path root_;
};

// Names come sorted without regard to case (ties in code order), whatever the host's order.
TEST_F(FindTest, PatternsMatchWithoutCaseInNameOrder) {
  // Expected order: "." sorts before letters; B.mid and b.mid tie without case and then go by code
  // ('B' is 0x42, 'b' is 0x62); Sub.mid/ follows notes.txt; and 曲.mid comes after every ASCII
  // name. "?" matches one UTF-16 unit, so 曲.mid matches ?.mid and .hidden.mid does not. Hidden
  // names are still listed, and \* at the root finds only Music.
  const struct {
    const char16_t* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {u"\\Music\\*.mid", {".hidden.mid", "A.MID", "B.mid", "b.mid", "c.Mid", "Sub.mid/", "曲.mid"}},
      {u"\\Music\\*.MID", {".hidden.mid", "A.MID", "B.mid", "b.mid", "c.Mid", "Sub.mid/", "曲.mid"}},
      {u"\\Music\\*",
       {".hidden.mid", "A.MID", "B.mid", "b.mid", "c.Mid", "d.midi", "notes.txt", "Sub.mid/", "曲.mid"}},
      {u"\\Music\\*.*",
       {".hidden.mid", "A.MID", "B.mid", "b.mid", "c.Mid", "d.midi", "notes.txt", "Sub.mid/", "曲.mid"}},
      {u"\\Music\\?.mid", {"A.MID", "B.mid", "b.mid", "c.Mid", "曲.mid"}},
      {u"\\Music\\NOTES.txt", {"notes.txt"}},
      {u"\\*", {"Music/"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ce::Utf8FromUtf16(c.pattern));
    EXPECT_EQ(Find(c.pattern), c.names);
  }
}

// A name starting with "." is hidden, file or folder; no other name is.
TEST_F(FindTest, DotNamesAreHidden) {
  // A dot folder shows that the hidden rule covers folders, not only files.
  fs::create_directory(root_ / "Music" / ".config");
  std::map<std::string, DWORD> hidden;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"\\Music\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // Only the HIDDEN bit is kept per name, so each expectation is either that flag or 0.
  do hidden[ce::Utf8FromUtf16(data.cFileName)] = data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
  while (FindNextFileW(find, &data));
  FindClose(find);
  EXPECT_EQ(hidden[".config"], FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(hidden[".hidden.mid"], FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(hidden["b.mid"], 0u);
  EXPECT_EQ(hidden["Sub.mid"], 0u);
}

// A pattern with no match in an existing folder gives ERROR_FILE_NOT_FOUND. A missing folder, a
// ".." above the root and a pattern without a leading separator give ERROR_PATH_NOT_FOUND.
TEST_F(FindTest, NothingFound) {
  const struct {
    const char16_t* pattern;
    DWORD error;
  } cases[] = {
      {u"\\Music\\*.dkq", ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\*.mid", ERROR_PATH_NOT_FOUND},
      {u"\\..\\*", ERROR_PATH_NOT_FOUND},
      {u"*.mid", ERROR_PATH_NOT_FOUND},
  };
  WIN32_FIND_DATAW data;
  for (const auto& c : cases) {
    EXPECT_EQ(FindFirstFileW(c.pattern, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << ce::Utf8FromUtf16(c.pattern);
  }
}

TEST_F(FindTest, UnrepresentableNamesAreSkipped) {
  // Music is removed so that only the names made here can appear.
  fs::remove_all(root_ / "Music");
  fs::create_directory(root_ / "Odd");
  // A backslash inside a host name and a name that is not valid UTF-8 have no device form;
  // fine.mid is the control that must still be listed.
  for (const char* name : {"back\\slash.mid", "bad\xFF.mid", "fine.mid"}) std::ofstream(root_ / "Odd" / name) << name;
  // The link points at root_/gone, which is never created, so it dangles and must be skipped as
  // well.
  fs::create_symlink(root_ / "gone", root_ / "Odd" / "broken.mid");
  EXPECT_EQ(Find(u"\\Odd\\*"), std::vector<std::string>{"fine.mid"});
}

// Search handles and file handles are kept apart: each call given the other kind of handle fails.
TEST_F(FindTest, SearchHandlesAreTheirOwnKind) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"\\Music\\*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  char byte;
  DWORD done;
  EXPECT_FALSE(ReadFile(find, &byte, 1, &done, nullptr));
  HANDLE file = CreateFileW(u"\\Music\\b.mid", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(FindNextFileW(file, &data));
  EXPECT_FALSE(FindClose(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(FindClose(find));
  // Once closed, the search handle is stale and reports ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Attributes of the names in a folder, by name.
std::map<std::string, DWORD> AttributesIn(const char16_t* pattern) {
  // Unlike Find, this keeps the whole attribute word and checks nothing. A failed search gives an
  // empty map, and a name that is absent then reads as 0.
  std::map<std::string, DWORD> found;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    found[ce::Utf8FromUtf16(data.cFileName)] = data.dwFileAttributes;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

TEST_F(FindTest, LinksAndTheHostsVirtualFoldersAreMarked) {
  // Loop points at its own parent folder, so the search must mark it as a link rather than follow
  // it.
  fs::create_directory_symlink(root_ / "Music", root_ / "Music" / "Loop");
  fs::create_symlink(root_ / "Music" / "b.mid", root_ / "Music" / "linked.mid");
  auto music = AttributesIn(u"\\Music\\*");
  // A link to a folder carries both DIRECTORY and REPARSE_POINT, a link to a file carries only
  // REPARSE_POINT, and a plain file carries exactly FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(music["Loop"], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(music["linked.mid"], FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(music["Sub.mid"], FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(music["b.mid"], FILE_ATTRIBUTE_NORMAL);

  // Setting CE_ROOT to "/" makes \* list the host's root; it is put back at once so no later
  // lookup maps through "/".
  setenv("CE_ROOT", "/", 1);
  auto host = AttributesIn(u"\\*");
  setenv("CE_ROOT", root_.c_str(), 1);
  // The host's virtual folders must carry the SYSTEM bit, and ordinary folders beside them must
  // not.
  for (const char* name : {"proc", "sys", "dev"}) EXPECT_TRUE(host[name] & FILE_ATTRIBUTE_SYSTEM) << name;
  for (const char* name : {"tmp", "usr", "etc"}) EXPECT_FALSE(host[name] & FILE_ATTRIBUTE_SYSTEM) << name;
}

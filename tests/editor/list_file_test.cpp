/*
 * Tests the editor's list file writer, reader and save-path rule on files in the sandbox, reached
 * through device paths. Helpers build UTF-16LE bytes with or without the FF FE mark, put a file by
 * sandbox name and answer its device path, read host bytes back, and list a folder's names so that
 * writer tests can see that no file but the target is left. Writer tests cover exact bytes,
 * replacing an old file, failing under a lowered file size limit, unwritable paths, and paths from
 * 255 characters up to MAX_PATH - 1. Reader tests cover a round trip of up to 99 entries and a
 * table of file shapes, sizes included.
 */
#include "editor/list_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ce/text.h>

#include "sandbox.h"

namespace fs = std::filesystem;
using editor::Entries;

namespace {

using Bytes = std::string;

Bytes Utf16Le(std::u16string_view text) {
  // Units are written low byte first, with no byte-order mark; Unicode adds the mark.
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}
Bytes Unicode(std::u16string_view text) { return "\xFF\xFE" + Utf16Le(text); }

Bytes HostBytes(const std::string& name) {
  std::ifstream in(sandbox::HostPath(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::u16string Put(const std::string& name, const Bytes& bytes) {
  // Parent folders are made first and any old file is truncated; the answer is the device path the
  // editor functions take.
  fs::create_directories(fs::path(sandbox::HostPath(name)).parent_path());
  std::ofstream(sandbox::HostPath(name), std::ios::binary) << bytes;
  return sandbox::DevicePath(name);
}
// The names in a sandbox folder, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(sandbox::HostPath(folder)))
    names.push_back(entry.path().filename().string());
  // Sorted so that comparisons do not depend on the order the directory iterator yields.
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string Repeat(std::u16string_view text, int times) {
  std::u16string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// A well-formed list of exactly `size` bytes: one line of 'a's, CR LF, and an odd byte
// when the size is odd.
Bytes ListOfSize(size_t size) {
  // The size must be at least 6, or units - 2 wraps around. For 500000: units = 249999, the line
  // is 249997 'a's plus CR LF, and 2 + 2 × 249999 = 500000 bytes. For 500001 the same bytes get an
  // odd 'x'; for 500002, units = 250000.
  const size_t units = (size - 2) / 2;
  Bytes bytes = Unicode(std::u16string(units - 2, u'a') + u"\r\n");
  if (size % 2) bytes.push_back('x');
  return bytes;
}

TEST(ListFileWriter, WritesTheMarkAndEveryEntryEndedByCrLf) {
  const auto path = sandbox::DevicePath("write/exact.dkq");
  fs::create_directories(sandbox::HostPath("write"));
  ASSERT_TRUE(editor::WriteListFile(path.c_str(), {u"\\曲\\a.mid", u"\\Songs\\"}));
  EXPECT_EQ(HostBytes("write/exact.dkq"), Bytes("\xFF\xFE", 2) + Utf16Le(u"\\曲\\a.mid") + Bytes("\x0D\x00\x0A\x00", 4) +
                                                Utf16Le(u"\\Songs\\") + Bytes("\x0D\x00\x0A\x00", 4));
  // Only the target is left in the folder: no temporary file stays beside it.
  EXPECT_EQ(Names("write"), std::vector<std::string>{"exact.dkq"});
}

TEST(ListFileWriter, ReplacesAnOldFileAndLeavesNothingBeside) {
  const auto path = Put("replace/list.dkq", Unicode(u"\\old\\one.mid\r\n\\old\\two.mid\r\n"));
  ASSERT_TRUE(editor::WriteListFile(path.c_str(), {u"\\new.mid"}));
  EXPECT_EQ(HostBytes("replace/list.dkq"), Unicode(u"\\new.mid\r\n"));
  EXPECT_EQ(Names("replace"), std::vector<std::string>{"list.dkq"});
}

// A write that the device cuts short (the file size limit stands in for a full disk)
// fails, and the old file stays whole.
TEST(ListFileWriter, FailedWriteKeepsTheOldFileAndAnswersFalse) {
  const Bytes old = Unicode(u"\\keep\\me.mid\r\n");
  const auto path = Put("full/list.dkq", old);
  // 50 entries of 400 units come to over 40000 bytes, far past the 4096-byte limit below.
  const Entries big(50, std::u16string(400, u'x'));

  // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the test process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = editor::WriteListFile(path.c_str(), big);
  // Restored before the checks, so reading back and later tests write without the limit.
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_FALSE(written);
  EXPECT_EQ(HostBytes("full/list.dkq"), old);
  EXPECT_EQ(Names("full"), std::vector<std::string>{"list.dkq"});
}

TEST(ListFileWriter, RefusesPathsItCannotWrite) {
  fs::create_directories(sandbox::HostPath("refuse/folder.dkq"));
  // A folder standing at the target path is refused and left a folder; a path with a missing
  // parent is refused too, and nothing new appears in "refuse".
  EXPECT_FALSE(editor::WriteListFile(sandbox::DevicePath("refuse/folder.dkq").c_str(), {u"a"}));
  EXPECT_TRUE(fs::is_directory(sandbox::HostPath("refuse/folder.dkq")));
  EXPECT_FALSE(editor::WriteListFile(sandbox::DevicePath("refuse/missing/list.dkq").c_str(), {u"a"}));
  EXPECT_EQ(Names("refuse"), std::vector<std::string>{"folder.dkq"});
}

// Temporary and old names stay within the limits the target itself meets: the device's
// path length and the host's name length.
TEST(ListFileWriter, SavesAndReplacesTargetsOfTheLongestPaths) {
  fs::create_directories(sandbox::HostPath("long"));
  for (size_t length = 255; length < MAX_PATH; ++length) {
    // "\long\<folder>\list1.dkq", and "\long\<name>" with a name that comes near the
    // host's limit for a name.
    const size_t folderChars = length - std::u16string_view(u"\\long\\\\list1.dkq").size();
    const std::string folder = "long/" + std::string(folderChars, 'd');
    fs::create_directories(sandbox::HostPath(folder));
    const std::string names[] = {folder + "/list1.dkq", "long/" + std::string(length - std::u16string_view(u"\\long\\").size(), 'n')};
    for (const auto& name : names) {
      const auto path = sandbox::DevicePath(name);
      // Checks that DevicePath maps the name to exactly `length` characters before the writer is
      // tried.
      ASSERT_EQ(path.size(), length) << name;
      ASSERT_TRUE(editor::WriteListFile(path.c_str(), {u"\\first.mid"})) << length;
      ASSERT_TRUE(editor::WriteListFile(path.c_str(), {u"\\second.mid"})) << length;
      // Writing twice checks replacing as well as creating; the read shows the second write won.
      EXPECT_EQ(editor::ReadListFile(path.c_str()), Entries{u"\\second.mid"}) << length;
    }
    EXPECT_EQ(Names(folder), std::vector<std::string>{"list1.dkq"});
    // The tree is rebuilt for each length so that the next length's Names check sees only its own
    // folder.
    fs::remove_all(sandbox::HostPath("long"));
    fs::create_directories(sandbox::HostPath("long"));
  }
}

TEST(ListFileReader, ReadsBackWhatTheWriterWroteUpTo99Entries) {
  Entries entries;
  for (int i = 0; i < 99; ++i) entries.push_back(u"\\songs\\" + std::u16string(i % 3 == 0 ? u" spaced " : u"") + u"曲.mid");
  // Entry 5 is empty and entry 7 a folder line; every third entry has spaces inside, which must
  // come back unchanged.
  entries[5] = u"";
  entries[7] = u"\\folder\\";
  const auto path = sandbox::DevicePath("round.dkq");
  ASSERT_TRUE(editor::WriteListFile(path.c_str(), entries));
  EXPECT_EQ(editor::ReadListFile(path.c_str()), entries);

  entries.push_back(u"\\one-too-many.mid");
  // The writer still accepts a hundredth entry, but the reader refuses the file: nullopt, not 99
  // entries.
  ASSERT_TRUE(editor::WriteListFile(path.c_str(), entries));
  EXPECT_EQ(editor::ReadListFile(path.c_str()), std::nullopt);
}

TEST(ListFileReader, FileShapes) {
  const struct {
    const char* name;
    Bytes bytes;
    std::optional<Entries> expected;
  } cases[] = {
      {"last line without CR LF is an entry", Unicode(u"\\a.mid\r\n\\b.mid"), Entries{u"\\a.mid", u"\\b.mid"}},
      {"text after a lone CR is an entry", Unicode(u"a\r\nb\r"), Entries{u"a", u"b\r"}},
      {"empty line is an empty entry", Unicode(u"\\a.mid\r\n\r\n\\b.mid\r\n"), Entries{u"\\a.mid", u"", u"\\b.mid"}},
      {"lone CR and LF stay in the entry", Unicode(u"a\rb\nc\r\n"), Entries{u"a\rb\nc"}},
      {"text after a U+0000: refused", Unicode(std::u16string(u"a\r\nb\0\r\n", 6)), std::nullopt},
      {"a U+0000 after a line: refused", Unicode(std::u16string(u"a\r\n\0b", 5)), std::nullopt},
      {"a final U+0000 ends the text", Unicode(std::u16string(u"a\r\nb\0", 5)), Entries{u"a", u"b"}},
      {"no CR LF: one entry", Unicode(u"\\a.mid"), Entries{u"\\a.mid"}},
      {"only a U+0000: no entries, not refused", Unicode(std::u16string(u"\0", 1)), Entries{}},
      {"99 lines and a last one without CR LF: refused", Unicode(Repeat(u"x\r\n", 99) + u"y"), std::nullopt},
      {"odd final byte belongs to no character", Unicode(u"a\r\n") + "\x0D", Entries{u"a"}},
      {"3 bytes: refused", Bytes("\xFF\xFE\x41", 3), std::nullopt},
      {"big-endian mark: refused", Bytes("\xFE\xFF\x00\x61\x00\x0D\x00\x0A", 8), std::nullopt},
      {"8-bit text: refused", Bytes("a.mid\r\nb.mid\r\n"), std::nullopt},
      {"500000 bytes: read", ListOfSize(500000), Entries{std::u16string(249997, u'a')}},
      {"500001 bytes: read", ListOfSize(500001), Entries{std::u16string(249997, u'a')}},
      {"500002 bytes: refused", ListOfSize(500002), std::nullopt},
  };
  for (const auto& c : cases) {
    // Every case rewrites the same file, so each read sees only that case's bytes.
    const auto path = Put("shapes.dkq", c.bytes);
    EXPECT_EQ(editor::ReadListFile(path.c_str()), c.expected) << c.name;
  }
  // A missing file answers nullopt, just like a refused one.
  EXPECT_EQ(editor::ReadListFile(sandbox::DevicePath("missing.dkq").c_str()), std::nullopt);
}

TEST(SavePath, TwoLeadingBackslashesLoseOneAndGainDkq) {
  const struct {
    std::u16string_view chosen, expected;
  } cases[] = {
      {u"\\\\list.", u"\\list.dkq"},
      {u"\\\\list", u"\\listdkq"},
      {u"\\My Documents\\list.dkq", u"\\My Documents\\list.dkq"},
      {u"\\list", u"\\list"},
  };
  // Only a path that begins with two backslashes changes: one backslash goes and "dkq" is appended
  // as is, so "\\list." gives "\list.dkq" but "\\list" gives "\listdkq".
  for (const auto& c : cases) EXPECT_EQ(editor::SavePathFromDialog(c.chosen), c.expected) << ce::Utf8FromUtf16(c.chosen);
}

}  // namespace

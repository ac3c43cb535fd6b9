/*
 * Checks how Playlist reads a UTF-16LE list file from a fresh temporary device root: CR LF lines
 * become entries, folder lines expand into the folder's .mid files, and files with a bad size,
 * encoding, no entries or too many entries are refused with a PlaylistError reason and platform
 * code. PlaylistTest points CE_ROOT and CE_STATE at a new folder before each test and removes it
 * afterwards, and Write places the list file there. PlayOrderTest reads a three-entry list and
 * checks the positions and answers of First, Next, Previous and Random, and how ClearPlaylist
 * leaves the position.
 */
#include "playlist/playlist.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ce/text.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Order = Playlist::Order;
using Errc = PlaylistErrc;

namespace {

using Bytes = std::string;

// FF FE followed by the text in UTF-16LE.
Bytes Unicode(std::u16string_view text) {
  // The little-endian mark, then each UTF-16 unit low byte first: a backslash (0x5C) gives 5C 00.
  Bytes bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The reader's refusal, or none when the list was read.
std::optional<Errc> Refusal(const Expected<void, PlaylistError>& answer) {
  // The answer converts to true when the list was read.
  if (answer) return std::nullopt;
  return answer.error().reason;
}

std::vector<std::u16string> Entries(const Playlist& list) {
  std::vector<std::u16string> entries;
  // Entry(i) answers a pointer to a terminated string, from which emplace_back builds each
  // u16string.
  for (int i = 0; i < list.Count(); ++i) entries.emplace_back(list.Entry(i));
  return entries;
}

// A device whose root "\" is a fresh temporary folder.
class PlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/playlist-test-XXXXXX";
    // mkdtemp creates the folder and rewrites the XXXXXX in pattern in place, so pattern then
    // holds the folder's name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "state");
    // Set in SetUp, so both variables name this test's folder before any Playlist is created.
    setenv("CE_ROOT", root_.c_str(), 1);
    setenv("CE_STATE", (root_ / "state").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes a host file under the root; answers its device path.
  std::u16string Write(const std::string& relative, const Bytes& bytes) {
    const fs::path host = root_ / relative;
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
    return ce::Utf16FromUtf8("\\" + relative);
  }
  // Every touched file has the same content, so which files a folder line adds depends on their
  // names only.
  void Touch(const std::string& relative) { Write(relative, "MThd"); }

  fs::path root_;
};

struct ReadCase {
  const char* what;
  Bytes bytes;
  std::optional<Errc> refusal;  // none: read
  std::vector<std::u16string> entries;
};

TEST_F(PlaylistTest, ReadAnswersAndItems) {
  const std::vector<ReadCase> cases = {
      {"two bytes", "\xFF\xFE", Errc::kBadSize, {}},
      {"empty file", "", Errc::kBadSize, {}},
      {"mark and one byte", "\xFF\xFE" "A", Errc::kNoEntries, {}},
      {"big-endian mark", "\xFE\xFF" + Unicode(u"a.mid\r\n").substr(2), Errc::kNotUnicode, {}},
      {"8-bit text", "\\a.mid\r\n", Errc::kNotUnicode, {}},
      {"one line", Unicode(u"\\a.mid\r\n"), std::nullopt, {u"\\a.mid"}},
      {"last line without CR LF", Unicode(u"\\a.mid\r\n\\b.mid"), std::nullopt, {u"\\a.mid"}},
      {"no CR LF at all", Unicode(u"\\a.mid"), Errc::kNoEntries, {}},
      {"U+0000 ends the text", Unicode(std::u16string(u"\\a.mid\r\n\0\\b.mid\r\n", 17)), std::nullopt, {u"\\a.mid"}},
      {"odd size", Unicode(u"\\a.mid\r\n") + "\x0D", std::nullopt, {u"\\a.mid"}},
      {"empty line is an entry", Unicode(u"\r\n\\b.mid\r\n"), std::nullopt, {u"", u"\\b.mid"}},
      {"lone CR and LF stay in the item", Unicode(u"a\rb\r\nc\nd\r\ne\r\r\n"), std::nullopt,
       {u"a\rb", u"c\nd", u"e\r"}},
      {"spaces are kept", Unicode(u" \\a.mid \r\n"), std::nullopt, {u" \\a.mid "}},
      {"missing folder adds nothing", Unicode(u"\\nowhere\\\r\n"), Errc::kNoEntries, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The same device path is rewritten for every case, and a fresh Playlist reads it each time.
    const std::u16string path = Write("list.dkq", c.bytes);
    Playlist list;
    const Expected<void, PlaylistError> answer = list.ReadPlaylist(path.c_str());
    EXPECT_EQ(Refusal(answer), c.refusal);
    if (!answer) {
      // A refusal of the content carries ERROR_SUCCESS; only open failures carry a platform code.
      EXPECT_EQ(answer.error().code, ERROR_SUCCESS);  // a refusal of the content has no platform code
    }
    EXPECT_EQ(Entries(list), c.entries);
    // IsActive is true exactly when the list was read.
    EXPECT_EQ(list.IsActive(), !c.refusal);
  }

  // A file that does not open keeps the platform's reason: a missing file or a missing folder.
  Playlist list;
  // One Playlist is reused for both failures, and it stays inactive after them.
  for (const auto& [path, code] : {std::pair{u"\\absent.dkq", ERROR_FILE_NOT_FOUND},
                                   std::pair{u"\\nowhere\\absent.dkq", ERROR_PATH_NOT_FOUND}}) {
    const Expected<void, PlaylistError> answer = list.ReadPlaylist(path);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().reason, Errc::kCannotOpen);
    EXPECT_EQ(answer.error().code, static_cast<DWORD>(code));
  }
  EXPECT_FALSE(list.IsActive());
}

TEST_F(PlaylistTest, SizeBoundsAreThreeAndOneMillionBytes) {
  Bytes largest = Unicode(u"\\a.mid\r\n");
  // Padded with 'z' bytes to exactly 1,000,000; the padding forms no CR LF, so only the first line
  // becomes an entry.
  largest.resize(1000000, 'z');
  Playlist list;
  EXPECT_TRUE(list.ReadPlaylist(Write("largest.dkq", largest).c_str()));
  EXPECT_EQ(Entries(list), std::vector<std::u16string>{u"\\a.mid"});

  Playlist tooLarge;
  // One more byte, 1,000,001 in all, is refused as a bad size and adds nothing.
  EXPECT_EQ(Refusal(tooLarge.ReadPlaylist(Write("large.dkq", largest + "z").c_str())), Errc::kBadSize);
  EXPECT_EQ(tooLarge.Count(), 0);
}

TEST_F(PlaylistTest, FolderLinesExpandInPlaceInNameOrder) {
  for (const char* name : {"c.mid", "a.mid", "b.mid", "notes.txt", "tune.midi"}) Touch(std::string("songs/") + name);
  // inner.mid is a folder, so it is not added, and the search does not go into it, so deep.mid is
  // not added either.
  Touch("songs/inner.mid/deep.mid");  // a subfolder whose name matches

  const std::u16string path = Write("list.dkq", Unicode(u"\\first.mid\r\n\\songs\\\r\n\\last.mid\r\n"));
  Playlist list;
  ASSERT_TRUE(list.ReadPlaylist(path.c_str()));

  // The folder's songs in the order the search gives them: by name.
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"\\first.mid", u"\\songs\\a.mid", u"\\songs\\b.mid",
                                                         u"\\songs\\c.mid", u"\\last.mid"}));
}

TEST_F(PlaylistTest, BackslashLineScansTheRoot) {
  Touch("x.mid");
  Touch("y.mid");
  Touch("sub/z.mid");
  const std::u16string path = Write("list.dkq", Unicode(u"\\\r\n"));
  Playlist list;
  ASSERT_TRUE(list.ReadPlaylist(path.c_str()));
  // Only .mid files directly under the root: sub\z.mid is not reached and list.dkq itself is not a
  // .mid file.
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"\\x.mid", u"\\y.mid"}));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(PlaylistTest, FolderItemsLongerThan254CharactersAreSkipped) {
  const std::string outer(126, 'o');
  // 1 + 126 + 1 + 125 + 1 = 254 characters; the next folder line has one more 'l', 255.
  Touch(outer + "/" + std::string(125, 'f') + "/fits.mid");   // "\o…\f…\" is 254 characters
  Touch(outer + "/" + std::string(126, 'l') + "/long.mid");   // and this one 255
  const std::u16string fits = ce::Utf16FromUtf8("\\" + outer + "\\" + std::string(125, 'f') + "\\");
  const std::u16string tooLong = ce::Utf16FromUtf8("\\" + outer + "\\" + std::string(126, 'l') + "\\");
  ASSERT_EQ(fits.size(), 254u);

  const std::u16string path = Write("list.dkq", Unicode(tooLong + u"\r\n" + fits + u"\r\n"));
  Playlist list;
  ASSERT_TRUE(list.ReadPlaylist(path.c_str()));
  // The limit falls on the folder line: fits plus "fits.mid" is 262 characters and is still kept,
  // while the 255-character line adds nothing and does not refuse the list.
  EXPECT_EQ(Entries(list), std::vector<std::u16string>{fits + u"fits.mid"});
}

TEST_F(PlaylistTest, MoreThan300EntriesAreRefusedWithNothingKept) {
  for (int i = 0; i < 299; ++i) Touch("many/" + std::to_string(i) + ".mid");
  Playlist list;
  // 299 files from the folder plus one.mid make exactly 300 entries, which are accepted; one.mid
  // is never created, since file lines are kept as written.
  const std::u16string full = Write("300.dkq", Unicode(u"\\many\\\r\n\\one.mid\r\n"));
  EXPECT_TRUE(list.ReadPlaylist(full.c_str()));
  EXPECT_EQ(list.Count(), 300);

  Playlist over;
  // a.mid, the 299 files and b.mid make 301 entries, so the whole list is refused, leaving no
  // entries, an inactive list and a null Entry(0).
  const std::u16string overfull = Write("301.dkq", Unicode(u"\\a.mid\r\n\\many\\\r\n\\b.mid\r\n"));
  EXPECT_EQ(Refusal(over.ReadPlaylist(overfull.c_str())), Errc::kTooManyEntries);
  EXPECT_EQ(over.Count(), 0);
  EXPECT_FALSE(over.IsActive());
  EXPECT_EQ(over.Entry(0), nullptr);
}

class PlayOrderTest : public PlaylistTest {
 protected:
  void SetUp() override {
    PlaylistTest::SetUp();
    const std::u16string path = Write("list.dkq", Unicode(u"\\a.mid\r\n\\b.mid\r\n\\c.mid\r\n"));
    ASSERT_TRUE(list_.ReadPlaylist(path.c_str()));
  }
  Playlist list_;
};

TEST_F(PlayOrderTest, FirstNextAndPreviousWrapWithZero) {
  struct Step {
    Order request;
    int position;
    int answer;
  };
  // PlayOrder answers 1 for a plain step and 0 when it wraps: from 0, Previous wraps to 2 (0);
  // then Previous goes to 1 and Next to 2 (both 1); Next wraps to 0 (0); Next goes to 1, and First
  // goes back to 0 (both 1).
  const Step steps[] = {
      {Order::First, 0, 1},    {Order::Previous, 2, 0}, {Order::Previous, 1, 1}, {Order::Next, 2, 1},
      {Order::Next, 0, 0},     {Order::Next, 1, 1},     {Order::First, 0, 1},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(list_.PlayOrder(step.request), step.answer);
    EXPECT_EQ(list_.CurrentPosition(), step.position);
  }
  EXPECT_EQ(std::u16string(list_.Entry(2)), u"\\c.mid");
  // Indexes outside 0 to Count() - 1 answer null on both sides.
  EXPECT_EQ(list_.Entry(3), nullptr);
  EXPECT_EQ(list_.Entry(-1), nullptr);
}

TEST_F(PlayOrderTest, RandomPlaysEveryEntryOncePerCycle) {
  for (int cycle = 0; cycle < 20; ++cycle) {
    std::set<int> seen;
    for (int i = 0; i < 3; ++i) {
      // The first pick of a later cycle is the one that answered 0 below.
      const int answer = list_.PlayOrder(Order::Random);
      // In the first cycle every pick answers 1, since the freshly read list has nothing played
      // yet.
      EXPECT_EQ(answer, cycle == 0 || i > 0 ? 1 : 0);
      seen.insert(list_.CurrentPosition());
    }
    EXPECT_EQ(seen.size(), 3u);
  }
}

TEST_F(PlayOrderTest, FirstMarksEntryZeroAsPlayed) {
  // After First, entry 0 counts as played, so two random picks must land on 1 and 2, and the third
  // starts a new cycle and answers 0.
  list_.PlayOrder(Order::First);
  std::set<int> seen;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list_.PlayOrder(Order::Random), 1);
    seen.insert(list_.CurrentPosition());
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
  EXPECT_EQ(list_.PlayOrder(Order::Random), 0);
}

TEST_F(PlayOrderTest, ClearKeepsPositionAndEmptyListStaysPut) {
  list_.PlayOrder(Order::Next);
  list_.PlayOrder(Order::Next);
  // ClearPlaylist empties the list and deactivates it but keeps the position at 2.
  list_.ClearPlaylist();
  EXPECT_FALSE(list_.IsActive());
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.CurrentPosition(), 2);
  for (Order request : {Order::First, Order::Next, Order::Previous, Order::Random}) {
    // Every request on the empty list answers 0 and leaves the position where it was.
    EXPECT_EQ(list_.PlayOrder(request), 0);
    EXPECT_EQ(list_.CurrentPosition(), 2);
  }
}

}  // namespace

// Device paths and host paths: the mapping under CE_ROOT and the refusals that keep every
// device path inside it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ce/files.h"
#include "ce/text.h"

namespace fs = std::filesystem;

// base_ is the temporary folder and root_ = base_/root is CE_ROOT, so tests can place links and
// siblings just outside the root while TearDown still removes everything.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/files-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    root_ = base_ / "root";
    fs::create_directories(root_ / "Music");
    std::ofstream(root_ / "Music" / "song.mid") << "x";
    setenv("CE_ROOT", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_, root_;
};

// These map: "\" is the root itself, trailing and doubled separators vanish, forward slashes count
// as separators, and non-ASCII names come out as UTF-8. These are refused: a "." component, a ".."
// that climbs above the root, a name without a leading separator, the empty string and COM1:.
TEST_F(PathsTest, DevicePathsMapUnderTheRootOrAreRefused) {
  const std::string r = root_.string();
  const struct {
    const char16_t* device;
    std::string host;  // empty: refused
  } cases[] = {
      {u"\\", r},
      {u"\\My Documents\\a.mid", r + "/My Documents/a.mid"},
      {u"\\Music\\", r + "/Music"},
      {u"\\a\\\\b", r + "/a/b"},
      {u"/a/b", r + "/a/b"},
      {u"\\日本語\\曲.mid", r + "/日本語/曲.mid"},
      {u"\\..\\etc\\passwd", ""},
      {u"\\a\\..\\..\\x", ""},
      {u"\\a/../../x", ""},
      {u"\\.\\a", ""},
      {u"a.mid", ""},
      {u"", ""},
      {u"COM1:", ""},
      {u"\\\xD800x", ""},  // lone surrogate: no host name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ce::HostPathFromDevicePath(c.device), c.host) << ce::Utf8FromUtf16(c.device);
  }
  // A null pointer also maps to the empty string.
  EXPECT_EQ(ce::HostPathFromDevicePath(nullptr), "");
  // One separator plus MAX_PATH letters is one unit longer than MAX_PATH, and is refused.
  EXPECT_EQ(ce::HostPathFromDevicePath((u"\\" + std::u16string(MAX_PATH, u'a')).c_str()), "");
}

// With CE_ROOT unset the root is "/", so device and host paths differ only in their separators.
TEST_F(PathsTest, DefaultRootIsTheHostRoot) {
  unsetenv("CE_ROOT");
  EXPECT_EQ(ce::HostPathFromDevicePath(u"\\tmp\\a"), "/tmp/a");
  EXPECT_EQ(ce::HostPathFromDevicePath(u"\\"), "/");
  EXPECT_EQ(ce::DevicePathFromHostPath("/tmp/a"), u"\\tmp\\a");
}

// Host paths are normalized before the root is stripped: ".", "//", "/.." inside the root and a
// trailing "/" all disappear. The path need not exist, as missing/new.mid shows.
TEST_F(PathsTest, HostPathsInsideTheRootBecomeDevicePaths) {
  const std::string r = root_.string();
  EXPECT_EQ(ce::DevicePathFromHostPath(r), u"\\");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/"), u"\\");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/Music/song.mid"), u"\\Music\\song.mid");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/./Music//song.mid"), u"\\Music\\song.mid");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/Music/../Music/song.mid"), u"\\Music\\song.mid");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/missing/new.mid"), u"\\missing\\new.mid");
  // Outside, beside (a shared prefix is no parent), or escaping with "..".
  EXPECT_EQ(ce::DevicePathFromHostPath(base_.string()), u"");
  // root_ + "2" has root_'s text as a prefix but is a sibling folder, so it maps to nothing.
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "2/a.mid"), u"");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/../a.mid"), u"");
  EXPECT_EQ(ce::DevicePathFromHostPath(r + "/a\\b.mid"), u"");  // no device form
  EXPECT_EQ(ce::DevicePathFromHostPath(""), u"");
}

TEST_F(PathsTest, RelativePathsAndLinks) {
  const fs::path previous = fs::current_path();
  // Relative host paths resolve against the current folder, here root_/Music. The previous folder
  // is restored so later tests do not run inside a folder TearDown deletes.
  fs::current_path(root_ / "Music");
  EXPECT_EQ(ce::DevicePathFromHostPath("song.mid"), u"\\Music\\song.mid");
  EXPECT_EQ(ce::DevicePathFromHostPath("../Music/song.mid"), u"\\Music\\song.mid");
  fs::current_path(previous);

  // A link from outside into the root resolves to its target; a link inside the root
  // keeps its own name even though it leads outside.
  fs::create_directory_symlink(root_ / "Music", base_ / "outside-link");
  EXPECT_EQ(ce::DevicePathFromHostPath((base_ / "outside-link" / "song.mid").string()), u"\\Music\\song.mid");
  fs::create_directory(base_ / "elsewhere");
  fs::create_directory_symlink(base_ / "elsewhere", root_ / "Linked");
  // Linked leads outside the root, yet a path through it maps by its own name; b.mid need not
  // exist.
  EXPECT_EQ(ce::DevicePathFromHostPath((root_ / "Linked" / "b.mid").string()), u"\\Linked\\b.mid");
  // The same target reached directly lies outside the root and is refused.
  EXPECT_EQ(ce::DevicePathFromHostPath((base_ / "elsewhere" / "b.mid").string()), u"");
}

// The command line that main() hands to WinMain.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "ce/process.h"
#include "ce/text.h"

namespace fs = std::filesystem;

// Host paths under CE_ROOT become device paths, as in the case table: root/Music/My Song.mid turns
// into \Music\My Song.mid.
TEST(CommandLine, HostPathsInsideTheRootBecomeDevicePaths) {
  // mkdtemp fills in the trailing XXXXXX in place, so the pattern must be a writable array, and it
  // returns null on failure.
  char pattern[] = "/tmp/startup-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path base = pattern;
  fs::create_directories(base / "root" / "Music");
  std::ofstream(base / "root" / "Music" / "My Song.mid") << "x";
  std::ofstream(base / "outside.mid") << "x";
  setenv("CE_ROOT", (base / "root").c_str(), 1);
  const fs::path previous = fs::current_path();
  // The working directory is set to Music so that the relative "My Song.mid" and "." resolve
  // there.
  fs::current_path(base / "root" / "Music");

  const std::string inside = (base / "root" / "Music" / "My Song.mid").string();
  const std::string outside = (base / "outside.mid").string();
  const struct {
    std::vector<std::string> args;
    std::u16string commandLine;
  } cases[] = {
      {{}, u""},
      {{inside}, u"\\Music\\My Song.mid"},
      {{"My Song.mid"}, u"\\Music\\My Song.mid"},
      {{"."}, u"\\Music"},
      {{outside}, ce::Utf16FromUtf8(outside)},                              // outside the root: as given
      {{"missing.mid"}, u"missing.mid"},                                   // not there: as given
      {{"\\Music\\a.mid"}, u"\\Music\\a.mid"},                              // a device path already
      {{"-x", "My", "Song.mid"}, u"-x My Song.mid"},                         // joined by single spaces
      {{"曲", "My Song.mid"}, u"曲 \\Music\\My Song.mid"},
  };
  for (const auto& c : cases) {
    // argv[0] is only the program name and is left out of the command line; the count leaves out
    // the terminating null, so one argument gives argc 2.
    std::vector<const char*> argv = {"melodeck"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    EXPECT_EQ(ce::CommandLineFromArguments(static_cast<int>(argv.size() - 1), argv.data()), c.commandLine)
        << testing::PrintToString(c.args);
  }
  // The working directory is put back before base, which contains it, is removed.
  fs::current_path(previous);
  fs::remove_all(base);
}

// The real editor's folder picker on a disk with links and thousands of folders: a folder
// reached through a link is listed but never opened, hidden folders are left out, folders
// come by name, and the tree shows at once, each level read as it opens, however much lies
// below it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "editor_run.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_run;

// Each test walks a tree of its own from the root: one folder on each level it walks.
class FolderPickerOnADisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(Device());
    fs::create_directories(Device());
  }
  static void Link(std::string_view from, std::string_view to) {
    fs::create_directory_symlink(HostPath(to), HostPath(from));
  }
};

// \tree\loop leads back to \tree. Two levels down the picker stands on the link; a third
// level down opens nothing, so the choice stays on it.
TEST_F(FolderPickerOnADisk, ALinkedFolderIsListedButNotOpened) {
  fs::create_directories(HostPath("\\tree"));
  Link("\\tree\\loop", "\\tree");
  Script script(500);
  script.AddFolder(2);
  script.AddFolder(3);
  script.Tap(kSave).Choose("\\picked.dkq");
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(FileBytes("\\picked.dkq"), ListBytes({"\\tree\\loop\\", "\\tree\\loop\\"}));
}

// \big holds 3000 folders, a hidden one and two links back to itself, so that a walk that
// followed them would meet twice as many folders on every level down. The picker shows with
// \big closed and reads it only when it opens.
TEST_F(FolderPickerOnADisk, ThousandsOfFoldersAndLinkLoopsShowAtOnce) {
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\big\\f%04d", i);
    fs::create_directories(HostPath(name));
  }
  fs::create_directories(HostPath("\\big\\.cache"));
  Link("\\big\\x", "\\big");
  Link("\\big\\y", "\\big");
  Script script(500);
  script.AddFolder(1);
  script.AddFolder(2);
  // Opening \big lists its 3002 folders; the save dialog must find the editor ready.
  script.Wait(2000);
  script.Tap(kSave).Choose("\\picked.dkq");
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  // The second folder goes to the top (nothing is selected): the first of \big by name,
  // the hidden one left out.
  EXPECT_EQ(FileBytes("\\picked.dkq"), ListBytes({"\\big\\f0000\\", "\\big\\"}));
}

}  // namespace

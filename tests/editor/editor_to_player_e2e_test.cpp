// A list built in the editor by pen plays in the player's list reader with the same
// entries, its folder line standing for the songs in that folder.
#include <gtest/gtest.h>

#include "editor_run.h"
#include "playlist/playlist.h"

namespace {

using namespace editor_run;

TEST(EditorToPlayer, ListSavedByTheEditorReadsInThePlayer) {
  for (const char* song : {"\\songs\\a.mid", "\\songs\\b.mid", "\\songs\\deep\\c.mid"}) PutFile(song, "MThd");
  Script script;
  script.AddFile("\\songs\\b.mid");
  script.AddFile("\\songs\\a.mid");
  script.Tap(Row(1));
  script.AddFolder(2);  // \songs\deep\ after b.mid
  script.Tap(kSave).Choose("\\play.dkq");
  ASSERT_EQ(RunEditor(script.Finish()).exitCode, 0);
  ASSERT_EQ(FileBytes("\\play.dkq"), ListBytes({"\\songs\\a.mid", "\\songs\\b.mid", "\\songs\\deep\\"}));

  Playlist list;
  ASSERT_TRUE(list.ReadPlaylist(u"\\play.dkq"));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(std::u16string(list.Entry(0)), u"\\songs\\a.mid");
  EXPECT_EQ(std::u16string(list.Entry(1)), u"\\songs\\b.mid");
  EXPECT_EQ(std::u16string(list.Entry(2)), u"\\songs\\deep\\c.mid");
}

}  // namespace

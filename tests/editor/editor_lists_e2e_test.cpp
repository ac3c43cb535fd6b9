// The real editor never writes back a list it did not show whole: a last line without
// CR LF is shown and saved with its CR LF, and a list with text after a U+0000 is refused
// like an unreadable one, so a save never overwrites it.
#include <gtest/gtest.h>

#include "editor_run.h"

namespace {

using namespace editor_run;
using Strings = std::vector<std::string>;

TEST(EditorLists, ALastLineWithoutCrLfIsShownAndSavedBack) {
  const Bytes noEnd = ListBytes({"\\songs\\a.mid"}) + ListBytes({"\\songs\\b.mid"}).substr(2, 24);
  PutFile("\\lists\\open-end.dkq", noEnd);
  Script script;
  script.Tap(kOpen).Choose("\\lists\\open-end.dkq");
  script.Tap(kSave).Press("OK");
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Captions(), (Strings{"Queuewright ver.1.02", "\\lists\\open-end.dkq"}));
  EXPECT_EQ(FileBytes("\\lists\\open-end.dkq"), ListBytes({"\\songs\\a.mid", "\\songs\\b.mid"}));
}

TEST(EditorLists, TextAfterANulRefusesTheFile) {
  const Bytes hidden = ListBytes({"\\songs\\a.mid"}) + Bytes("\0\0", 2) + ListBytes({"\\songs\\b.mid"}).substr(2);
  PutFile("\\lists\\hidden.dkq", hidden);
  PutFile("\\songs\\c.mid", "MThd");
  Script script;
  script.Tap(kOpen).Choose("\\lists\\hidden.dkq");
  script.AddFile("\\songs\\c.mid");
  script.Tap(kSave).Press("ｷｬﾝｾﾙ");  // no list file: Save asks for a name
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Captions(), Strings{"Queuewright ver.1.02"});
  EXPECT_TRUE(run.Opened("名前を付けて保存"));
  EXPECT_EQ(FileBytes("\\lists\\hidden.dkq"), hidden);
}

}  // namespace

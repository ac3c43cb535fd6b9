// The real editor, headless, driven by pen and keys: every command, the folder picker's
// paths, the bytes it saves, the two safeguards of its saving and the question on closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor_run.h"
#include "screenshot.h"

namespace {

using namespace editor_run;
using Strings = std::vector<std::string>;

// \songs\a.mid, \songs\b.mid and \songs\deep\c.mid: one folder on each level, so the
// picker's tree is the same whatever order the host lists folders in.
class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* song : {"\\songs\\a.mid", "\\songs\\b.mid", "\\songs\\deep\\c.mid"}) PutFile(song, "MThd");
  }
};

TEST_F(EditorRun, AddsFilesAfterTheSelectionAndSavesUnderANewNameThenToTheSameFile) {
  Script script;
  script.AddFile("\\songs\\a.mid");
  script.AddFile("\\songs\\b.mid");  // no selection: at the top
  script.Tap(Row(1));                // a.mid
  script.AddFile("\\songs\\deep\\c.mid");  // after a.mid
  script.Tap(kSave).Choose("\\songs\\first.dkq");
  script.Tap(Row(0));
  script.Tap(kRemove);  // b.mid
  script.Tap(kSave);
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Captions(), (Strings{"Queuewright ver.1.02", "\\songs\\first.dkq"}));
  // The first save under a new name says nothing; saving to the list file confirms.
  EXPECT_EQ(run.MessageBoxes(), Strings{"保存完了|リストファイルの保存が完了しました"});
  EXPECT_EQ(FileBytes("\\songs\\first.dkq"), ListBytes({"\\songs\\a.mid", "\\songs\\deep\\c.mid"}));
}

TEST_F(EditorRun, FolderPickerAnswersTheRootOneAndTwoLevelsDownAndCancelAddsNothing) {
  Script script;
  script.AddFolder(0);
  script.Tap(kAddFolder).Press("×");
  script.Tap(Row(0));
  script.AddFolder(1);
  script.Tap(Row(1));
  script.AddFolder(2);
  script.Tap(kSave).Choose("\\folders.dkq");
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Opened("ﾌｫﾙﾀﾞの指定"));
  EXPECT_EQ(FileBytes("\\folders.dkq"), ListBytes({"\\", "\\songs\\", "\\songs\\deep\\"}));
}

TEST_F(EditorRun, OpensAndAppendsListsAndSavesThemBackToTheOpenedFile) {
  PutFile("\\lists\\one.dkq", ListBytes({"\\songs\\a.mid", "", " \\spaced.mid "}));
  PutFile("\\lists\\two.dkq", ListBytes({"\\songs\\"}) + ListBytes({"last"}).substr(2, 8));  // no CR LF
  Script script;
  script.Tap(kOpen).Choose("\\lists\\one.dkq");
  script.Tap(kAppend).Choose("\\lists\\two.dkq");
  script.Tap(kSave);
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.Captions(), (Strings{"Queuewright ver.1.02", "\\lists\\one.dkq"}));
  EXPECT_EQ(run.MessageBoxes(), Strings{"保存完了|リストファイルの保存が完了しました"});
  EXPECT_EQ(FileBytes("\\lists\\one.dkq"),
            ListBytes({"\\songs\\a.mid", "", " \\spaced.mid ", "\\songs\\", "last"}));
}

TEST_F(EditorRun, NewAnsweredNoKeepsEverythingAndYesStartsAfresh) {
  PutFile("\\lists\\keep.dkq", ListBytes({"\\songs\\a.mid"}));
  Script script;
  script.Tap(kOpen).Choose("\\lists\\keep.dkq");
  script.Tap(kNew).Press("いいえ");
  script.Tap(kSave).Press("OK");  // still the list file, still its entry
  script.Tap(kNew).Press("はい");
  script.Tap(kSave).Press("OK");  // nothing to save
  script.AddFile("\\songs\\b.mid");
  script.Tap(kSave).Choose("\\lists\\fresh.dkq");  // no list file any more: asks for a name
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.MessageBoxes(), (Strings{"新規作成|全て削除されますがよろしいですか？",
                                         "保存完了|リストファイルの保存が完了しました",
                                         "新規作成|全て削除されますがよろしいですか？", "保存|項目がありません"}));
  EXPECT_EQ(run.Captions(), (Strings{"Queuewright ver.1.02", "\\lists\\keep.dkq", "Queuewright ver.1.02",
                                     "\\lists\\fresh.dkq"}));
  EXPECT_EQ(FileBytes("\\lists\\keep.dkq"), ListBytes({"\\songs\\a.mid"}));
  EXPECT_EQ(FileBytes("\\lists\\fresh.dkq"), ListBytes({"\\songs\\b.mid"}));
}

// The list scrolls sideways as far as its widest entry; removing entries or starting
// afresh never narrows it.
TEST_F(EditorRun, HorizontalExtentOnlyGrows) {
  const std::string name = "\\songs\\" + std::string(60, 'w') + ".mid";
  PutFile(name, "MThd");
  const std::string shot = HostPath("\\extent");
  Script script;
  script.Shot(shot + "0.png");
  script.AddFile(name).Shot(shot + "1.png");
  script.Tap(Row(0)).Tap(kRemove).Shot(shot + "2.png");
  script.AddFile("\\songs\\a.mid");
  script.Tap(kNew).Press("はい").Shot(shot + "3.png");
  ASSERT_EQ(RunEditor(script.Finish()).exitCode, 0);

  // The scroll bar's row across most of the list: its thumb's size and place give the extent.
  auto bar = [&](const std::string& file) {
    const screenshot::Shot picture = screenshot::Read(shot + file);
    std::vector<COLORREF> row;
    for (int x = kListBottom.x - 90; x < kListBottom.x + 80; ++x) row.push_back(picture.At(x, kListBottom.y));
    return row;
  };
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  const std::vector<COLORREF> before = bar("0.png"), widened = bar("1.png");
  EXPECT_EQ(before, std::vector<COLORREF>(before.size(), kWhite)) << "no scroll bar before the wide entry";
  EXPECT_EQ(std::ranges::count(widened, CLR_INVALID), 0);
  EXPECT_LT(std::ranges::count(widened, widened.front()), static_cast<ptrdiff_t>(widened.size()))
      << "a thumb shows on the track";
  for (const char* after : {"2.png", "3.png"}) EXPECT_EQ(bar(after), widened) << after << ": the same extent";
}

TEST_F(EditorRun, RemoveWithoutSelectionDeletesNothingEmptyingDisablesAppendAndCloseAsksNothing) {
  PutFile("\\lists\\more.dkq", ListBytes({"\\songs\\b.mid"}));
  Script script;
  script.AddFile("\\songs\\a.mid");
  script.Tap(kRemove);      // nothing selected
  script.Tap(kSave).Choose("\\lists\\kept.dkq");
  script.Tap(Row(0));
  script.Tap(kRemove);      // the list is empty: Append list is disabled
  script.Tap(kAppend);      // so this opens nothing
  script.Tap(kSave).Press("OK");
  script.Press("×");  // closes the editor without asking
  const auto run = RunEditor(script.Finish());

  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(FileBytes("\\lists\\kept.dkq"), ListBytes({"\\songs\\a.mid"}));
  EXPECT_EQ(run.MessageBoxes(), Strings{"保存|項目がありません"});
  EXPECT_TRUE(run.EditorClosed());
}

// Closing with unsaved entries asks: Cancel keeps the editor, No closes and writes nothing,
// Yes saves as Save does (asking for a name when there is no list file yet), then closes.
TEST_F(EditorRun, ClosingWithUnsavedChangesAsksToSave) {
  const std::string question = "終了|リストが変更されています。保存しますか？";
  const struct {
    const char* answer;
    bool written;
  } cases[] = {{"いいえ", false}, {"はい", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::remove(HostPath("\\songs\\closed.dkq").c_str());
    Script script;
    script.AddFile("\\songs\\a.mid");
    script.Press("×").Press("キャンセル");
    script.Tap(Row(0));  // still open: the list answers
    script.Key("Escape").Press(c.answer);
    if (c.written) script.Choose("\\songs\\closed.dkq");
    const auto run = RunEditor(script.Finish());

    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.MessageBoxes(), (Strings{question, question}));
    EXPECT_TRUE(run.EditorClosed());
    EXPECT_EQ(FileBytes("\\songs\\closed.dkq"), c.written ? ListBytes({"\\songs\\a.mid"}) : Bytes());
  }
}

// A list file the editor refuses is not taken as the list file: Save asks for a name and
// the refused file stays as it was.
TEST_F(EditorRun, RefusedListFileIsNeverOverwritten) {
  Strings hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back("\\songs\\" + std::to_string(i) + ".mid");
  const struct {
    const char* name;
    Bytes bytes;
  } refused[] = {
      {"\\lists\\hundred.dkq", ListBytes(hundred)},
      {"\\lists\\ansi.dkq", Bytes("\\songs\\a.mid\r\n")},
      {"\\lists\\big.dkq", ListBytes({std::string(250100, 'x')})},
  };
  for (const auto& file : refused) {
    PutFile(file.name, file.bytes);
    Script script;
    script.Tap(kOpen).Choose(file.name);
    script.AddFile("\\songs\\a.mid");
    script.Tap(kSave).Press("ｷｬﾝｾﾙ");
    const auto run = RunEditor(script.Finish());

    ASSERT_EQ(run.exitCode, 0) << file.name;
    EXPECT_EQ(run.Captions(), Strings{"Queuewright ver.1.02"}) << file.name;
    EXPECT_TRUE(run.Opened("名前を付けて保存")) << file.name;
    EXPECT_EQ(FileBytes(file.name), file.bytes) << file.name;
  }
}

// A save that the device cuts short is reported and leaves the old file whole.
TEST_F(EditorRun, FailedSavesSayStopAndKeepTheOldFile) {
  Strings long_lines(60, "\\songs\\" + std::string(400, 'n') + ".mid");
  PutFile("\\lists\\long.dkq", ListBytes(long_lines));
  const Bytes old = ListBytes({"\\songs\\a.mid"});
  PutFile("\\lists\\old.dkq", old);
  Script script;
  script.Tap(kOpen).Choose("\\lists\\old.dkq");
  script.Tap(kAppend).Choose("\\lists\\long.dkq");
  script.Tap(kSave).Press("OK");  // to the list file
  const auto failed = RunEditor(script.Finish(), 16384);
  ASSERT_EQ(failed.exitCode, 0);
  EXPECT_EQ(failed.MessageBoxes(), Strings{"エラー|リストの保存に失敗しました"});
  EXPECT_EQ(FileBytes("\\lists\\old.dkq"), old);

  Script underNewName;
  underNewName.Tap(kAppend);  // disabled at start
  underNewName.AddFile("\\songs\\a.mid");
  underNewName.Tap(kAppend).Choose("\\lists\\long.dkq");
  underNewName.Tap(kSave).Choose("\\lists\\new.dkq").Press("OK");
  const auto refused = RunEditor(underNewName.Finish(), 16384);
  ASSERT_EQ(refused.exitCode, 0);
  EXPECT_EQ(refused.MessageBoxes(), Strings{"\\lists\\new.dkq|リストの保存に失敗しました"});
  EXPECT_EQ(refused.Captions(), Strings{"Queuewright ver.1.02"});
  EXPECT_FALSE(Exists("\\lists\\new.dkq"));
}

}  // namespace

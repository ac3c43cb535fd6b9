/*
 * Tests the file_browser folder helpers on a sandbox folder tree, then drives FileBrowserDialog
 * from inside its own modal loop through Driven. ListFolder sorts a folder into folders, songs and
 * lists, ParentFolder climbs one level, and Join refuses a path that would not fit. The dialog
 * tests set the instance, title and result buffer in SetUp and the starting folder before each
 * Run. The callback then reads the list rows and sends the notifications a list view would send
 * for double taps and selections, or types a name and clicks OK. Anything the callback leaves open
 * is cancelled.
 */
#include "shell/file_browser.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/listview.h>
#include <ce/process.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driven_dialog.h"
#include "sandbox.h"
#include "shell/file_browser_folder.h"

namespace {

using file_browser::Entry;

// Parent folders are created first because the stream does not create them. The file holds `bytes`
// characters 'x', so its size on disk equals `bytes`.
void MakeFile(const std::string& name, size_t bytes) {
  std::filesystem::create_directories(std::filesystem::path(sandbox::HostPath(name)).parent_path());
  std::ofstream(sandbox::HostPath(name)) << std::string(bytes, 'x');
}
void MakeFolder(const std::string& name) { std::filesystem::create_directories(sandbox::HostPath(name)); }

// Reduces entries to kind and name pairs, so the comparisons ignore sizes.
std::vector<std::pair<int, std::u16string>> KindsAndNames(const std::vector<Entry>& entries) {
  std::vector<std::pair<int, std::u16string>> out;
  for (const Entry& e : entries) out.emplace_back(e.kind, e.name);
  return out;
}

// The expected order lists folders, then songs (.mid and .rmi), then lists (.dkq), each group
// sorted without regard to case: "AB.MID" comes before "aba.mid" and "Alpha" before "beta". Names
// that begin with a dot and the .txt file are left out. The folder named x.mid is still a folder.
TEST(FileBrowserFolderTest, ListsFoldersSongsAndListsInOrder) {
  MakeFolder("mixed/beta");
  MakeFolder("mixed/Alpha");
  MakeFolder("mixed/.hidden");
  MakeFolder("mixed/x.mid");  // a folder, not a song
  MakeFile("mixed/abz.mid", 3);
  MakeFile("mixed/aba.mid", 1234);
  MakeFile("mixed/b.mid", 1);
  MakeFile("mixed/AB.MID", 2);
  MakeFile("mixed/abc.rmi", 7);  // a song wrapped in RIFF, among the songs
  MakeFile("mixed/z.dkq", 4);
  MakeFile("mixed/a.dkq", 5);
  MakeFile("mixed/notes.txt", 6);
  MakeFile("mixed/.hidden.mid", 7);
  MakeFile("mixed/.recent.dkq", 8);

  const auto entries = file_browser::ListFolder(sandbox::DevicePath("mixed/"));
  const std::vector<std::pair<int, std::u16string>> expected = {
      {file_browser::kFolder, u"Alpha"}, {file_browser::kFolder, u"beta"},  {file_browser::kFolder, u"x.mid"},
      {file_browser::kSong, u"AB.MID"},  {file_browser::kSong, u"aba.mid"}, {file_browser::kSong, u"abc.rmi"},
      {file_browser::kSong, u"abz.mid"}, {file_browser::kSong, u"b.mid"},   {file_browser::kList, u"a.dkq"},
      {file_browser::kList, u"z.dkq"}};
  EXPECT_EQ(KindsAndNames(entries), expected);
  // Three folders and "AB.MID" come first, so index 4 is "aba.mid", made with 1234 bytes.
  EXPECT_EQ(entries[4].size, 1234u);
}

// A folder holding only lists still lists them, and a folder that does not exist gives an empty
// result rather than an error.
TEST(FileBrowserFolderTest, EachPassRunsWhateverTheOthersFound) {
  MakeFile("lists-only/one.dkq", 1);
  EXPECT_EQ(KindsAndNames(file_browser::ListFolder(sandbox::DevicePath("lists-only/"))),
            (std::vector<std::pair<int, std::u16string>>{{file_browser::kList, u"one.dkq"}}));
  EXPECT_TRUE(file_browser::ListFolder(sandbox::DevicePath("missing/")).empty());
}

// The root is its own parent. Otherwise the last name and its trailing backslash are dropped, so
// "\\Music\\Old\\" gives "\\Music\\".
TEST(FileBrowserFolderTest, ParentFolder) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\\", u"\\"}, {u"\\Music\\", u"\\"}, {u"\\Music\\Old\\", u"\\Music\\"}};
  for (const auto& [folder, parent] : cases) EXPECT_EQ(file_browser::ParentFolder(folder), parent) << folder.size();
}

// With a limit of 1024, 1000 + 23 = 1023 characters fit, but 1000 + 24 = 1024 do not, and Join
// answers nothing.
TEST(FileBrowserFolderTest, JoinRefusesWhatDoesNotFit) {
  EXPECT_EQ(file_browser::Join(u"\\Music\\", u"song.mid", 1024), u"\\Music\\song.mid");
  EXPECT_EQ(file_browser::Join(std::u16string(1000, u'a'), std::u16string(23, u'b'), 1024)->size(), 1023u);
  EXPECT_FALSE(file_browser::Join(std::u16string(1000, u'a'), std::u16string(24, u'b'), 1024));
}

// A file browser closed with "閉" when the test leaves it open.
using DrivenBrowser = Driven<FileBrowserDialog>;

class FileBrowserDialogTest : public ::testing::Test {
 protected:
  // Builds the tree shared by every dialog test: root/Music holding the folder Old, a folder named
  // x.mid, song.mid of 5 bytes and set.dkq of 7 bytes.
  static void SetUpTestSuite() {
    setenv("CE_DISPLAY", "none", 1);
    MakeFolder("root/Music/Old");
    MakeFolder("root/Music/x.mid");
    MakeFile("root/Music/song.mid", 5);
    MakeFile("root/Music/set.dkq", 7);
  }

  // browser_.result points at result_, which receives the chosen path.
  void SetUp() override {
    browser_.instance = GetModuleHandleW(nullptr);
    browser_.title = u"ファイルを開く";
    browser_.result = result_;
  }

  // Wraps the HWND callback into the Driven hook, which runs once the dialog is up. Returns
  // whatever RunFileBrowser answers.
  int Run(std::function<void(HWND)> whileOpen) {
    browser_.whileOpen = [whileOpen = std::move(whileOpen)](DrivenBrowser& browser) { whileOpen(browser.window); };
    return browser_.RunFileBrowser();
  }

  // The rows of the list as "kind:name:size".
  static std::vector<std::u16string> Rows(HWND dialog) {
    HWND list = GetDlgItem(dialog, FileBrowserDialog::kList);
    std::vector<std::u16string> rows;
    // Reads each row's name and image index with LVM_GETITEMW, and the size column (subitem 1)
    // with LVM_GETITEMTEXTW.
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR name[256] = {}, size[32] = {};
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_IMAGE;
      item.iItem = i;
      item.pszText = name;
      item.cchTextMax = 256;
      SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      LVITEMW sub{};
      sub.iSubItem = 1;
      sub.pszText = size;
      sub.cchTextMax = 32;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
      // The image index becomes a single digit, so "2:song.mid:5" is icon 2, song.mid, 5 bytes.
      // Rows without a size end in ":".
      rows.push_back(std::u16string(1, static_cast<char16_t>(u'0' + item.iImage)) + u":" + name + u":" + size);
    }
    return rows;
  }

  static int RowOf(HWND dialog, std::u16string_view name) {
    const auto rows = Rows(dialog);
    for (size_t i = 0; i < rows.size(); ++i) {
      // Position 2 skips the icon digit and its colon, and the trailing ":" keeps "Old" from
      // matching a longer name. Returns -1 when no row has the name.
      if (rows[i].substr(2, name.size() + 1) == std::u16string(name) + u":") return static_cast<int>(i);
    }
    return -1;
  }

  // What the list tells the dialog for a double tap, or for a row becoming selected.
  static void DoubleTap(HWND dialog, std::u16string_view name) {
    NMITEMACTIVATE activate{};
    // The header names the list and its control id, as a real NM_DBLCLK from the list would.
    activate.hdr = {GetDlgItem(dialog, FileBrowserDialog::kList), FileBrowserDialog::kList, NM_DBLCLK};
    activate.iItem = RowOf(dialog, name);
    SendMessageW(dialog, WM_NOTIFY, FileBrowserDialog::kList, reinterpret_cast<LPARAM>(&activate));
  }
  static void Select(HWND dialog, std::u16string_view name) {
    NMLISTVIEW change{};
    // Only state changes marked with LVIF_STATE and a new selected state count as a selection, so
    // both fields are filled.
    change.hdr = {GetDlgItem(dialog, FileBrowserDialog::kList), FileBrowserDialog::kList, LVN_ITEMCHANGED};
    change.iItem = RowOf(dialog, name);
    change.uNewState = LVIS_SELECTED | LVIS_FOCUSED;
    change.uChanged = LVIF_STATE;
    SendMessageW(dialog, WM_NOTIFY, FileBrowserDialog::kList, reinterpret_cast<LPARAM>(&change));
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
  }
  static void Open(HWND dialog, std::u16string_view typed) {
    // The typed text goes to the name box first, and the OK click then acts on it.
    SetDlgItemTextW(dialog, FileBrowserDialog::kNameBox, std::u16string(typed).c_str());
    SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
  }

  // The trailing separator lets a name be appended directly, as in kMusic + u"song.mid".
  static inline const std::u16string kMusic = sandbox::DevicePath("root/Music/");
  DrivenBrowser browser_;
  WCHAR result_[file_browser::kPathChars] = {};
};

// The up entry comes first with icon 0 and no size. The folders use icon 1, songs icon 2 and lists
// icon 3, and all four icons are 16 pixels. The title label shows the title set in SetUp, and the
// folder box shows the starting folder.
TEST_F(FileBrowserDialogTest, ShowsTheFolderWithIconsAndSizesUpEntryFirst) {
  browser_.initialFolder = kMusic.c_str();
  std::vector<std::u16string> rows;
  std::u16string title, folder;
  int icons = 0, iconSize = 0;
  Run([&](HWND dialog) {
    // The icons come through the instance query, which the list passes on to the dialog.
    auto images = reinterpret_cast<HIMAGELIST>(
        SendDlgItemMessageW(dialog, FileBrowserDialog::kList, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    icons = ImageList_GetImageCount(images);
    ImageList_GetIconSize(images, &iconSize, &iconSize);
    rows = Rows(dialog);
    title = Text(dialog, FileBrowserDialog::kTitleLabel);
    folder = Text(dialog, FileBrowserDialog::kFolderBox);
  });
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"0:上へ:", u"1:Old:", u"1:x.mid:", u"2:song.mid:5", u"3:set.dkq:7"}));
  EXPECT_EQ(icons, 4);
  EXPECT_EQ(iconSize, 16);
  EXPECT_EQ(title, u"ファイルを開く");
  EXPECT_EQ(folder, kMusic);
}

// The size column keeps its 50 pixels while the sizes fit them and widens to show a long
// size whole.
TEST_F(FileBrowserDialogTest, TheSizeColumnFitsTheLongestSize) {
  MakeFile("root/Large/big.mid", 0);
  // Resizing gives big.mid 1234567890 bytes without writing them, so its size needs ten digits.
  // The lambda measures ten digits in the list's own font.
  std::filesystem::resize_file(sandbox::HostPath("root/Large/big.mid"), 1234567890);
  const auto widths = [this](const std::u16string& folder) {
    browser_.initialFolder = folder.c_str();
    int column = 0, text = 0;
    Run([&](HWND dialog) {
      HWND list = GetDlgItem(dialog, FileBrowserDialog::kList);
      column = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
      HDC dc = GetDC(list);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
      SIZE size{};
      GetTextExtentPoint32W(dc, u"1234567890", 10, &size);
      SelectObject(dc, old);
      ReleaseDC(list, dc);
      text = size.cx;
    });
    return std::pair{column, text};
  };
  // Sizes of a single digit leave the column at its 50 pixels.
  EXPECT_EQ(widths(kMusic).first, 50);
  const auto [column, text] = widths(sandbox::DevicePath("root/Large/"));
  EXPECT_GT(column, text);
  EXPECT_GT(column, 50);
}

TEST_F(FileBrowserDialogTest, DoubleTapsAndTypedNamesWalkTheTree) {
  browser_.initialFolder = kMusic.c_str();
  std::vector<std::u16string> folders;
  Run([&](HWND dialog) {
    const auto at = [&] { folders.push_back(Text(dialog, FileBrowserDialog::kFolderBox)); };
    DoubleTap(dialog, u"Old");
    at();  // into a sub-folder
    DoubleTap(dialog, u"上へ");
    at();  // back up
    // The trailing backslash marks the typed name as a folder to enter.
    Open(dialog, u"Old\\");
    at();  // a typed folder name with "" enters it
    DoubleTap(dialog, u"上へ");
    Open(dialog, u"missing\\");
    at();  // a folder that is not there is ignored
    Open(dialog, u"missing.mid");
    at();  // so is a file that is not there
    // Eight steps up are more than the depth of kMusic, and the folder box must stop at "\\".
    for (int i = 0; i < 8; ++i) DoubleTap(dialog, u"上へ");
    at();  // up stops at the root
  });
  EXPECT_EQ(folders,
            (std::vector<std::u16string>{kMusic + u"Old\\", kMusic, kMusic + u"Old\\", kMusic, kMusic, u"\\"}));
}

// A folder reached through a link may lead back above itself, and the host's virtual file
// systems hold loops and endless files: both are listed but neither is entered, by a double
// tap or by its typed name.
TEST_F(FileBrowserDialogTest, LinkedAndVirtualFoldersAreListedButNotEntered) {
  MakeFolder("root/Linked/Real");
  // Loop links back to its own parent, so entering it would lead into Linked again.
  std::filesystem::create_directory_symlink(sandbox::HostPath("root/Linked"), sandbox::HostPath("root/Linked/Loop"));
  const std::u16string linked = sandbox::DevicePath("root/Linked/");
  browser_.initialFolder = linked.c_str();
  std::vector<std::u16string> rows, folders;
  Run([&](HWND dialog) {
    rows = Rows(dialog);
    DoubleTap(dialog, u"Loop");
    folders.push_back(Text(dialog, FileBrowserDialog::kFolderBox));
    Open(dialog, u"Loop\\");
    folders.push_back(Text(dialog, FileBrowserDialog::kFolderBox));
    DoubleTap(dialog, u"Real");
    folders.push_back(Text(dialog, FileBrowserDialog::kFolderBox));
  });
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"0:上へ:", u"1:Loop:", u"1:Real:"}));
  EXPECT_EQ(folders, (std::vector<std::u16string>{linked, linked, linked + u"Real\\"}));

  const std::string sandboxRoot = getenv("CE_ROOT");
  // CE_ROOT is pointed at the host's root so that proc, sys and dev are listed. It is restored
  // afterwards, since the fixture's paths depend on it.
  setenv("CE_ROOT", "/", 1);
  browser_.initialFolder = u"\\";
  std::vector<std::u16string> hostFolders;
  Run([&](HWND dialog) {
    for (const char16_t* name : {u"proc", u"sys", u"dev"}) {
      EXPECT_GE(RowOf(dialog, name), 0);
      DoubleTap(dialog, name);
      hostFolders.push_back(Text(dialog, FileBrowserDialog::kFolderBox));
    }
  });
  setenv("CE_ROOT", sandboxRoot.c_str(), 1);
  EXPECT_EQ(hostFolders, (std::vector<std::u16string>{u"\\", u"\\", u"\\"}));
}

// Selecting a folder adds a backslash to its name, and selecting the up entry empties the name
// box.
TEST_F(FileBrowserDialogTest, SelectingFillsTheNameBox) {
  browser_.initialFolder = kMusic.c_str();
  std::vector<std::u16string> names;
  Run([&](HWND dialog) {
    for (const char16_t* row : {u"song.mid", u"Old", u"set.dkq", u"上へ"}) {
      Select(dialog, row);
      names.push_back(Text(dialog, FileBrowserDialog::kNameBox));
    }
  });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"song.mid", u"Old\\", u"set.dkq", u""}));
}

TEST_F(FileBrowserDialogTest, ChoosingAFileAnswersItsFullPath) {
  struct Case {
    const char* how;
    std::function<void(HWND)> choose;
    std::u16string expected;
  };
  const Case cases[] = {
      {"double tap", [](HWND d) { DoubleTap(d, u"song.mid"); }, kMusic + u"song.mid"},
      {"open button", [](HWND d) { Open(d, u"set.dkq"); }, kMusic + u"set.dkq"},
      {"selection, then open",
       [](HWND d) {
         Select(d, u"song.mid");
         SendDlgItemMessageW(d, IDOK, BM_CLICK, 0, 0);
       },
       kMusic + u"song.mid"},
  };
  for (const Case& c : cases) {
    browser_.initialFolder = kMusic.c_str();
    // result_ is emptied before each case so that the previous case's path cannot pass.
    result_[0] = u'\0';
    // A file chosen in any of the three ways ends the dialog with 1.
    EXPECT_EQ(Run(c.choose), 1) << c.how;
    EXPECT_EQ(std::u16string(result_), c.expected) << c.how;
  }
}

TEST_F(FileBrowserDialogTest, OkWithAnotherCodeIsSwallowedAndCloseAnswersZero) {
  browser_.initialFolder = kMusic.c_str();
  bool stillOpen = false;
  EXPECT_EQ(Run([&](HWND dialog) {
              SetDlgItemTextW(dialog, FileBrowserDialog::kNameBox, u"song.mid");
              // The notification code 1 is not a button click (BN_CLICKED is 0), so the dialog
              // ignores it. Driven then cancels, and the run answers 0.
              SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0);
              stillOpen = IsWindowVisible(dialog);
            }),
            0);
  EXPECT_TRUE(stillOpen);
}

TEST_F(FileBrowserDialogTest, ReopensWhereItWasLeft) {
  // No starting folder is set here. The first run enters "root", CurrentFolder keeps it, and the
  // second run opens there.
  Run([](HWND dialog) { DoubleTap(dialog, u"root"); });
  EXPECT_EQ(browser_.CurrentFolder(), u"\\root\\");
  std::u16string shown;
  Run([&](HWND dialog) { shown = Text(dialog, FileBrowserDialog::kFolderBox); });
  EXPECT_EQ(shown, u"\\root\\");
}

}  // namespace

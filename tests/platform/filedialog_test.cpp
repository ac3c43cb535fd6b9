// The open and save file dialogs over a small device tree: what they list under each filter,
// the path they answer, the default extension, must-exist refusals, folders, cancel and a
// buffer too small; driven from a second thread through the dialog's real windows, and
// once by a script's `text` and `press`. Also the filter and path rules on their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ce/commdlg.h"
#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/events.h"
#include "ce/files.h"
#include "ce/text.h"
#include "ce/threads.h"
#include "ce/windows.h"
#include "filedialog/names.h"

namespace {

namespace fd = ce::filedialog;

// Evaluated during static initialisation, before any test runs. It selects the headless display
// and removes CE_SCRIPT and CE_MESSAGEBOX so that inherited values do not change the run. The
// comma expression only exists to yield true.
const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), unsetenv("CE_MESSAGEBOX"), true);

// The dialog's controls.
constexpr int kUp = 1101, kFolderText = 1102, kList = 1103, kName = 1104, kType = 1105;

// Matching ignores case. '?' stands for exactly one character, so "ac.txt" fails "a?c.*". A
// pattern has to match the whole name, so "*.mid" rejects "song.midi" and the bare "mid". "*.*"
// still accepts a name without a dot.
TEST(FileDialogNames, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool matches;
  };
  const Case cases[] = {
      {u"*.mid", u"song.mid", true},  {u"*.mid", u"SONG.MID", true},   {u"*.mid", u"song.midi", false},
      {u"*.mid", u"mid", false},      {u"*.*", u"noextension", true},  {u"*.dkq", u"list.dkq.mid", false},
      {u"a?c.*", u"abc.txt", true},   {u"a?c.*", u"ac.txt", false},    {u"*.m*d", u"x.mixed", true},
      {u"*", u"曲.mid", true},        {u"曲*.mid", u"曲一.mid", true},
  };
  for (const Case& c : cases) EXPECT_EQ(fd::Matches(c.pattern, c.name), c.matches);
}

TEST(FileDialogNames, FiltersArePairsEndedByAnEmptyText) {
  // Each filter is a caption followed by its patterns. Patterns within a filter are separated by
  // ';', and an empty text ends the list.
  const char16_t filter[] = u"MIDﾌｧｲﾙ (*.mid)\0*.mid;*.MIDI\0ﾘｽﾄﾌｧｲﾙ (*.dkq)\0*.dkq\0\0";
  const auto filters = fd::ParseFilters(filter);
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].caption, u"MIDﾌｧｲﾙ (*.mid)");
  EXPECT_EQ(filters[0].patterns, (std::vector<std::u16string>{u"*.mid", u"*.MIDI"}));
  // "*.MIDI" accepts "a.midi" because matching ignores case.
  EXPECT_TRUE(fd::MatchesAny(filters[0], u"a.midi"));
  EXPECT_EQ(filters[1].patterns, std::vector<std::u16string>{u"*.dkq"});
  // A null filter, an empty filter and a caption without patterns each give a single filter that
  // matches everything.
  for (LPCWSTR none : {static_cast<LPCWSTR>(nullptr), u"", u"caption without patterns\0"}) {
    const auto all = fd::ParseFilters(none);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(fd::MatchesAny(all[0], u"anything"));
  }
}

TEST(FileDialogNames, TypedNamesResolveInTheFolderShown) {
  struct Case {
    const char16_t* folder;
    const char16_t* typed;
    const char16_t* path;
  };
  // Typed names are resolved against the folder shown. ".." never climbs above the root. A leading
  // separator, even a doubled one, starts from the root. '/' counts as a separator. "." and
  // repeated or trailing separators are dropped.
  const Case cases[] = {
      {u"\\", u"a.mid", u"\\a.mid"},          {u"\\Music", u"a.mid", u"\\Music\\a.mid"},
      {u"\\Music", u"..\\a", u"\\a"},         {u"\\Music", u"\\\\list.", u"\\list."},
      {u"\\", u"..\\..\\x", u"\\x"},          {u"\\A", u".\\B\\", u"\\A\\B"},
      {u"\\A", u"..", u"\\"},              {u"\\A", u"/music/a.mid", u"\\music\\a.mid"},
      {u"\\A", u"B/./c.mid", u"\\A\\B\\c.mid"}, {u"\\A", u"B\\/..//c", u"\\A\\c"},
  };
  for (const Case& c : cases) EXPECT_EQ(fd::Resolve(c.folder, c.typed), c.path);
  EXPECT_EQ(fd::FolderOf(u"\\Music\\a.mid"), u"\\Music");
  EXPECT_EQ(fd::FolderOf(u"\\a.mid"), u"\\");
  // The offset points just past the last dot of the final name: in "\Music\a.mid" the 'm' after
  // the dot is at index 9. A dot in a folder name does not count, so the result is 0.
  EXPECT_EQ(fd::ExtensionOffset(u"\\Music\\a.mid"), 9u);
  EXPECT_EQ(fd::ExtensionOffset(u"\\My.Folder\\list"), 0u);
}

// ---- The dialog ----

class FileDialog : public testing::Test {
 protected:
  // Builds a private device tree in a fresh temporary directory: Music/a.mid, Music/b.dkq,
  // Music/Sub/c.mid and top.mid. CE_ROOT and CE_STATE point into it. The event observer may run on
  // the dialog's thread, so it appends under logLock_.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/filedialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("CE_ROOT", root_.c_str(), 1);
    std::filesystem::create_directories(root_ + "/state");
    setenv("CE_STATE", (root_ + "/state").c_str(), 1);
    unsetenv("CE_EVENTS");
    std::filesystem::create_directories(root_ + "/Music/Sub");
    for (const char* file : {"Music/a.mid", "Music/b.dkq", "Music/Sub/c.mid", "top.mid"}) std::ofstream(root_ + "/" + file) << "x";
    ce::SetEventObserver([](const std::u16string& line) {
      std::lock_guard lock(logLock_);
      log_.push_back(line);
    });
  }
  static void TearDownTestSuite() {
    // The observer is removed before the tree is deleted.
    ce::SetEventObserver({});
    std::filesystem::remove_all(root_);
  }
  void SetUp() override {
    std::lock_guard lock(logLock_);
    log_.clear();
  }

  // Runs the dialog on a thread of its own, as a program's thread would.
  struct Run {
    OPENFILENAMEW request{};
    char16_t file[64]{};
    BOOL answer = -1;
    DWORD error = 0xDEAD;
    std::thread thread;
  };
  static void Start(Run& run, bool save) {
    run.thread = std::thread([&run, save] {
      run.answer = save ? GetSaveFileNameW(&run.request) : GetOpenFileNameW(&run.request);
      run.error = CommDlgExtendedError();
    });
  }
  // Must be called before a Run goes out of scope, because destroying a joinable std::thread
  // terminates the program.
  static void Finish(Run& run) { run.thread.join(); }
  // nMaxFile matches the 64-character `file` buffer. Filter index 1 is the MIDI filter, and the
  // tests show that 0 also lists the first filter.
  static void Prepare(Run& run, DWORD flags, DWORD filterIndex, LPCWSTR defExt) {
    run.request.lStructSize = OPENFILENAME_SIZE_DEVICE;
    run.request.lpstrFilter = u"MIDﾌｧｲﾙ (*.mid)\0*.mid\0ﾘｽﾄﾌｧｲﾙ (*.dkq)\0*.dkq\0";
    run.request.nFilterIndex = filterIndex;
    run.request.lpstrFile = run.file;
    run.request.nMaxFile = 64;
    run.request.Flags = flags;
    run.request.lpstrDefExt = defExt;
  }

  // The foreground window once it has this title (the dialog, or a box over it).
  static HWND WaitFor(LPCWSTR title) {
    for (int i = 0; i < 2000; ++i) {
      HWND window = GetForegroundWindow();
      char16_t text[64] = {};
      if (window && GetWindowTextW(window, text, 64) && std::u16string(text) == title && IsWindowVisible(window))
        return window;
      Sleep(5);
    }
    ADD_FAILURE() << "no window";
    return nullptr;
  }
  // Returns the list box texts in order. Folders carry a trailing backslash and come before files.
  static std::vector<std::u16string> Listed(HWND dialog) {
    std::vector<std::u16string> items;
    const LRESULT count = SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t text[64] = {};
      SendDlgItemMessageW(dialog, kList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  static std::u16string FolderShown(HWND dialog) {
    char16_t text[64] = {};
    GetDlgItemTextW(dialog, kFolderText, text, 64);
    return text;
  }
  // SendMessageW to a window of the dialog's thread blocks until that thread has handled the
  // click. The test's next step therefore sees its effect.
  static void Choose(HWND dialog, const char16_t* name) {
    SetDlgItemTextW(dialog, kName, name);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  // CB_SETCURSEL does not notify its parent, so the CBN_SELCHANGE that the dialog reacts to is
  // sent by hand.
  static void PickType(HWND dialog, int index) {
    SendDlgItemMessageW(dialog, kType, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kType, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kType)));
  }
  // Event lines are read under the same lock the observer uses.
  static std::vector<std::u16string> Boxes() {
    std::lock_guard lock(logLock_);
    std::vector<std::u16string> boxes;
    for (const auto& line : log_)
      if (line.starts_with(u"messagebox\t")) boxes.push_back(line);
    return boxes;
  }

  static std::string root_;
  static std::mutex logLock_;
  static std::vector<std::u16string> log_;
};
std::string FileDialog::root_;
std::mutex FileDialog::logLock_;
std::vector<std::u16string> FileDialog::log_;

TEST_F(FileDialog, OpenListsTheFilterAndAnswersAFullPathWithTheDefaultExtension) {
  Run run;
  Prepare(run, OFN_FILEMUSTEXIST, 1, u"mid");
  run.request.lpstrInitialDir = u"\\Music";
  Start(run, false);
  HWND dialog = WaitFor(u"開く");
  EXPECT_EQ(FolderShown(dialog), u"\\Music");
  // Filter 1 lists folders and .mid files, so b.dkq is hidden until the second filter is picked.
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"Sub\\", u"a.mid"}));
  PickType(dialog, 1);
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"Sub\\", u"b.dkq"}));
  PickType(dialog, 0);
  // "a" gets the default extension and becomes "\Music\a.mid". Its file name starts at index 7 and
  // its extension at 9. nFilterIndex reports the filter in use at OK, counted from 1.
  Choose(dialog, u"a");
  Finish(run);
  EXPECT_EQ(run.answer, TRUE);
  EXPECT_EQ(run.error, 0u);
  EXPECT_EQ(std::u16string(run.file), u"\\Music\\a.mid");
  EXPECT_EQ(run.request.nFileOffset, 7);
  EXPECT_EQ(run.request.nFileExtension, 9);
  EXPECT_EQ(run.request.nFilterIndex, 1u);
}

TEST_F(FileDialog, FoldersAreEnteredAndLeft) {
  Run run;
  Prepare(run, OFN_FILEMUSTEXIST, 1, u"mid");
  Start(run, false);
  HWND dialog = WaitFor(u"開く");
  EXPECT_EQ(FolderShown(dialog), u"\\");
  // At the root the Up button is disabled.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kUp)));
  // A name that matches a folder opens that folder instead of being answered.
  Choose(dialog, u"Music");  // a folder's name goes into it
  EXPECT_EQ(FolderShown(dialog), u"\\Music");
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 0, 0);  // "Sub\", opened by a double tap
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kList)));
  EXPECT_EQ(FolderShown(dialog), u"\\Music\\Sub");
  EXPECT_EQ(Listed(dialog), std::vector<std::u16string>{u"c.mid"});
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kUp, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kUp)));
  EXPECT_EQ(FolderShown(dialog), u"\\Music");
  // Picking a file puts its name in the box.
  SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 1, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kList)));
  char16_t name[16] = {};
  GetDlgItemTextW(dialog, kName, name, 16);
  EXPECT_EQ(std::u16string(name), u"a.mid");
  // "..\top" resolves from \Music to \top, and the default extension makes it "\top.mid".
  Choose(dialog, u"..\\top");
  Finish(run);
  EXPECT_EQ(run.answer, TRUE);
  EXPECT_EQ(std::u16string(run.file), u"\\top.mid");
}

// Without a folder of the caller's, the dialog opens in the user's home folder when the
// device can reach it, else at the root.
TEST_F(FileDialog, WithoutAFolderItOpensInTheHomeFolder) {
  const char* home = getenv("HOME");
  const std::string saved = home ? home : "";
  const struct {
    std::string home;
    std::u16string shown;
  } cases[] = {{root_ + "/Music/Sub", u"\\Music\\Sub"}, {root_ + "/gone", u"\\"}, {"/", u"\\"}};
  for (const auto& c : cases) {
    setenv("HOME", c.home.c_str(), 1);
    for (const bool save : {false, true}) {
      Run run;
      Prepare(run, 0, 1, u"mid");
      Start(run, save);
      HWND dialog = WaitFor(save ? u"名前を付けて保存" : u"開く");
      EXPECT_EQ(FolderShown(dialog), c.shown) << c.home;
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      Finish(run);
    }
  }
  // The caller's HOME is put back once all the cases have run.
  setenv("HOME", saved.c_str(), 1);
}

TEST_F(FileDialog, MissingFileIsRefusedAndCancelAnswersFalse) {
  Run run;
  Prepare(run, OFN_FILEMUSTEXIST, 1, u"mid");
  std::u16string(u"\\Music\\old.mid").copy(run.file, 63);
  Start(run, false);
  HWND dialog = WaitFor(u"開く");
  // The folder and the name both come from the path already in lpstrFile.
  EXPECT_EQ(FolderShown(dialog), u"\\Music");  // the initial name's folder
  char16_t name[16] = {};
  GetDlgItemTextW(dialog, kName, name, 16);
  EXPECT_EQ(std::u16string(name), u"old.mid");
  // Posted rather than sent. The refusal box runs on the dialog's thread, and a SendMessageW would
  // block this thread until the box closed, so the test could never find and dismiss it.
  PostMessageW(GetDlgItem(dialog, kName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"missing"));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  HWND box = nullptr;
  // Waits for any visible foreground window that is not the dialog; that window is the refusal
  // box.
  for (int i = 0; i < 2000 && !box; ++i) {
    HWND top = GetForegroundWindow();
    if (top && top != dialog && IsWindowVisible(top)) box = top;
    Sleep(5);
  }
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], u"messagebox\t開く\tファイルが見つかりません。\\nファイル名を確認してください。");
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  for (int i = 0; i < 2000 && IsWindow(box); ++i) Sleep(5);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_TRUE(IsWindowVisible(dialog));  // still open
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  Finish(run);
  EXPECT_EQ(run.answer, FALSE);
  EXPECT_EQ(run.error, 0u);
  // A cancelled dialog leaves lpstrFile as it was before the call.
  EXPECT_EQ(std::u16string(run.file), u"\\Music\\old.mid");  // untouched
}

TEST_F(FileDialog, SaveTakesANewNameAndATooSmallBufferFails) {
  Run run;
  Prepare(run, 0, 0, u"dkq");
  run.request.lpstrInitialDir = u"\\Music";
  Start(run, true);
  HWND dialog = WaitFor(u"名前を付けて保存");
  // With filter index 0 the first filter is in effect, so only a.mid is listed.
  EXPECT_EQ(Listed(dialog), (std::vector<std::u16string>{u"Sub\\", u"a.mid"}));  // index 0: the first choice
  Choose(dialog, u"new");
  Finish(run);
  EXPECT_EQ(run.answer, TRUE);
  // Without OFN_FILEMUSTEXIST a new name is accepted. It gets the "dkq" default extension and no
  // box is shown.
  EXPECT_EQ(std::u16string(run.file), u"\\Music\\new.dkq");
  EXPECT_TRUE(Boxes().empty());

  Run small;
  Prepare(small, 0, 1, u"dkq");
  small.request.nMaxFile = 8;  // "\top.dkq" needs 9 with its terminator
  small.request.lpstrTitle = u"保存";
  Start(small, true);
  Choose(WaitFor(u"保存"), u"top");
  Finish(small);
  EXPECT_EQ(small.answer, FALSE);
  EXPECT_EQ(small.error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On FNERR_BUFFERTOOSMALL the answer is FALSE and the buffer is left as an empty string.
  EXPECT_EQ(small.file[0], u'\0');
}

TEST_F(FileDialog, BadRequestsFailWithoutADialog) {
  OPENFILENAMEW request{};
  char16_t file[8] = {};
  request.lpstrFile = file;
  request.nMaxFile = 8;
  // 40 is not an accepted structure size, so the call fails with CDERR_STRUCTSIZE. A buffer size
  // of 0 fails with FNERR_BUFFERTOOSMALL, and a null request fails outright.
  request.lStructSize = 40;
  EXPECT_FALSE(GetOpenFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  request.lStructSize = sizeof request;
  request.nMaxFile = 0;
  EXPECT_FALSE(GetSaveFileNameW(&request));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_FALSE(GetOpenFileNameW(nullptr));
}

// A typed host path inside the root folder names its file in device form; one outside it is a
// device path with "/" separators. Either way the answer holds only "\\".
TEST_F(FileDialog, TypedHostPathsAnswerInDeviceForm) {
  const std::u16string insideRoot = ce::Utf16FromUtf8(root_ + "/Music/a.mid");
  const struct {
    std::u16string typed;
    const char16_t* answer;
  } cases[] = {{insideRoot, u"\\Music\\a.mid"}, {u"/Music/Sub/c", u"\\Music\\Sub\\c.mid"}};
  for (const auto& c : cases) {
    Run run;
    Prepare(run, OFN_FILEMUSTEXIST, 1, u"mid");
    Start(run, false);
    Choose(WaitFor(u"開く"), c.typed.c_str());
    Finish(run);
    EXPECT_EQ(run.answer, TRUE);
    EXPECT_EQ(std::u16string(run.file), c.answer);
  }
}

TEST_F(FileDialog, AScriptTypesTheNameAndPressesOk) {
  OPENFILENAMEW request{};
  char16_t file[64] = {};
  request.lStructSize = sizeof request;
  request.lpstrFilter = u"MIDﾌｧｲﾙ (*.mid)\0*.mid\0";
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = 64;
  request.Flags = OFN_FILEMUSTEXIST;
  request.lpstrDefExt = u"mid";
  request.lpstrInitialDir = u"\\Music\\Sub";
  // The script types the name and presses OK while GetOpenFileNameW blocks this same thread. The
  // script's handle is then waited on and closed.
  HANDLE script = ce::StartScript("300 text c\n600 press OK\n", GetTickCount(), "file dialog");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(GetOpenFileNameW(&request));
  WaitForSingleObject(script, INFINITE);
  CloseHandle(script);
  // "c" is resolved in the initial folder, and the default extension makes it "\Music\Sub\c.mid".
  EXPECT_EQ(std::u16string(file), u"\\Music\\Sub\\c.mid");
}

}  // namespace

/*
 * A modal file chooser. It lists one folder's entries in a list view headed by an "上へ" row that
 * goes up a level. Selecting a row copies its name into the name box, double-clicking opens a
 * folder or chooses a file, and OK uses whatever name the box holds. A chosen path is copied into
 * `result` and the dialog ends with 1. folder_ is kept in the object, so a later run without a
 * usable initialFolder starts where the last one stopped. FileBrowserProcedure handles WM_NOTIFY
 * and the start of WM_DESTROY, then hands everything else to SharedDialogProcedure.
 */
#include "shell/file_browser.h"

#include <ce/dialogs.h>
#include <ce/files.h>
#include <ce/listview.h>
#include <ce/text.h>

#include <algorithm>

#include "shell/application.h"
#include "window_state/window_state.h"
#include "shell/file_browser_folder.h"

namespace {

using file_browser::kFolderChars;
using file_browser::kPathChars;

// Item texts are read with room for 255 characters.
constexpr int kNameChars = 256;
constexpr int kSizeColumnWidth = 50;  // pixels, widened when a size needs more

// The file browser's own dialog procedure: the shared routing, plus the list's
// notifications and the end of the dialog.
INT_PTR FileBrowserProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Before WM_INITDIALOG no object is bound, so browser is null and the message goes straight to
  // the shared procedure.
  auto* browser = static_cast<FileBrowserDialog*>(window_state::DialogState<Dialog>(dialog));
  if (browser != nullptr && message == WM_NOTIFY && lParam != 0) {
    // WM_NOTIFY is answered here with 0 and never reaches the shared procedure.
    browser->OnNotify(static_cast<int>(wParam), *reinterpret_cast<const NMHDR*>(lParam));
    return 0;
  }
  // OnDestroy runs before the shared procedure unbinds the object, while the list control still
  // exists.
  if (browser != nullptr && message == WM_DESTROY) browser->OnDestroy();
  return SharedDialogProcedure(dialog, message, wParam, lParam);
}

// The digits of to_string are ASCII, so each one widens directly to a UTF-16 unit; for example,
// 1024 becomes u"1024".
std::u16string Utf16Decimal(uint64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

FileBrowserDialog::FileBrowserDialog() {
  LOGFONTW font{};
  font.lfHeight = 13;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = SHIFTJIS_CHARSET;
  // This bold 13-high font goes to the title label and is deleted with the dialog object.
  labelFont_ = CreateFontIndirectW(&font);
}

FileBrowserDialog::~FileBrowserDialog() {
  if (labelFont_ != nullptr) DeleteObject(labelFont_);
}

int FileBrowserDialog::RunFileBrowser() {
  // An initialFolder of kFolderChars or more characters is ignored. The previous folder_ then
  // stays, or the root "\\" is used when there is none.
  if (initialFolder != nullptr && wcslen(initialFolder) < kFolderChars)
    folder_ = initialFolder;
  else if (folder_.empty())
    folder_ = u"\\";
  const INT_PTR answer = window_state::RunModalDialog(instance, kResource, ownerWindow, FileBrowserProcedure, this);
  // Only 1 means a path was chosen; a cancel or a failure both give 0.
  return answer == 1 ? 1 : 0;
}

INT_PTR FileBrowserDialog::OnInitDialog() {
  // The icons are ordered so that an entry's kind doubles as its image index.
  static constexpr WORD kIcons[] = {139, 131, 137, 138};  // image index = kind
  list_.window = GetDlgItem(window, kList);
  list_.SetImageList(instance, kIcons, 4, true);
  list_.InsertColumn(u"名前", 150, 0);
  list_.InsertColumn(u"ｻｲｽﾞ", kSizeColumnWidth, 1);
  SetDlgItemTextW(window, kFolderBox, folder_.c_str());
  SetDlgItemTextW(window, kTitleLabel, title != nullptr ? title : u"");
  SendDlgItemMessageW(window, kTitleLabel, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_), TRUE);
  RefreshList();
  // Answering 0 to WM_INITDIALOG tells the dialog manager not to set the default focus.
  return 0;
}

void FileBrowserDialog::RefreshList() {
  list_.DeleteAllItems();
  // The entries come ordered, so each row goes in at its place, with that place as its
  // parameter; "上へ" always heads the list.
  list_.InsertItem(0, u"上へ", file_browser::kUp, 0);
  const auto entries = file_browser::ListFolder(folder_);
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto row = static_cast<int>(i + 1);
    const int index = list_.InsertItem(row, entries[i].name.c_str(), entries[i].kind, row);
    // Folders get no size, and a row that failed to insert is skipped.
    if (index >= 0 && entries[i].kind != file_browser::kFolder)
      list_.SetSubItemText(index, 1, Utf16Decimal(entries[i].size).c_str());
  }
  // The size column widens to show the longest size whole.
  list_.FitColumn(1, kSizeColumnWidth);
  SetDlgItemTextW(window, kFolderBox, folder_.c_str());
  // The list was rebuilt with no selection, so the name box is emptied to match.
  SetDlgItemTextW(window, kNameBox, u"");
}

void FileBrowserDialog::OnDestroy() {
  list_.ReleaseImageList();
  // Clearing the handle keeps the list wrapper from referring to the destroyed control.
  list_.window = nullptr;
}

LRESULT FileBrowserDialog::OnCommand(WORD notification, WORD id, LPARAM) {
  if (id != IDOK && id != IDCANCEL) return 0;
  if (notification == BN_CLICKED) OkCancelCommand(id);
  // IDOK and IDCANCEL are claimed whatever the notification, but they act only on BN_CLICKED.
  return 1;
}

void FileBrowserDialog::OnNotify(int control, const NMHDR& header) {
  if (control != kList) return;
  int item = -1;
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // A change that clears a selection is ignored.
    if (!(change.uNewState & LVIS_SELECTED)) return;
    item = change.iItem;
  } else if (header.code == NM_DBLCLK) {
    item = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
  } else {
    return;
  }
  WCHAR text[kNameChars] = {};
  const int kind = list_.GetItem(item, 0, text, kNameChars);
  // A negative kind means the item could not be read, so nothing happens.
  if (kind < 0) return;
  const std::u16string name(text);

  if (header.code == LVN_ITEMCHANGED) {
    // A folder shows with a trailing backslash, so OnOK later treats the typed name as a folder.
    const std::u16string shown = kind == file_browser::kUp ? u"" : kind == file_browser::kFolder ? name + u"\\" : name;
    SetDlgItemTextW(window, kNameBox, shown.c_str());
    return;
  }
  switch (kind) {
    case file_browser::kUp:
      // At the root "\\", going up does nothing.
      if (folder_.size() <= 1) return;
      folder_ = file_browser::ParentFolder(folder_);
      RefreshList();
      return;
    case file_browser::kFolder:
      Enter(name + u"\\");
      return;
    default:
      // When Join gives no path, the double-click does nothing.
      if (const auto path = file_browser::Join(folder_, name, kPathChars)) Choose(*path);
      return;
  }
}

void FileBrowserDialog::OnOK() {
  WCHAR typed[kNameChars] = {};
  GetDlgItemTextW(window, kNameBox, typed, kNameChars);
  const std::u16string name(typed);
  // An empty name leaves the dialog open.
  if (name.empty()) return;
  const auto path = file_browser::Join(folder_, name, kPathChars);
  if (!path) return;
  // Opening with access 0 only tests that the file exists, and the share flags leave it open to
  // other users.
  HANDLE file = CreateFileW(path->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    Choose(*path);
    return;
  }
  // A name for a folder that does not exist is ignored like any other missing name.
  if (name.back() == u'\\') Enter(name);
}

void FileBrowserDialog::Enter(const std::u16string& name) {
  if (!file_browser::MayEnter(folder_, name)) return;
  // A folder path is limited to kFolderChars, while a file path is limited to kPathChars.
  if (const auto folder = file_browser::Join(folder_, name, kFolderChars)) {
    folder_ = *folder;
    RefreshList();
  }
}

void FileBrowserDialog::Choose(const std::u16string& path) {
  if (result == nullptr) return;
  // The copy includes the terminator, so `result` must have room for path.size() + 1 characters.
  std::copy(path.c_str(), path.c_str() + path.size() + 1, result);
  // 1 is the answer RunFileBrowser reports as a chosen path.
  EndDialog(window, 1);
}

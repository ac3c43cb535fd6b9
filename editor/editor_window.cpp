#include "editor/editor_window.h"

#include <iterator>
#include <string>

#include <ce/commandbar.h>
#include <ce/commdlg.h>
#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/gdi.h>
#include <ce/resources.h>
#include <ce/windows.h>

#include "editor/folder_picker.h"
#include "editor/list_file.h"
#include "editor/modal_dialog.h"

namespace editor {
namespace {

constexpr int kEditorDialog = 101;
constexpr int kListId = 1000;
constexpr int kCommandBarId = 1;
constexpr int kCommandImages = 103;
constexpr int kImageCount = 7;
constexpr int kImageSize = 16;

constexpr int kNew = 1001;
constexpr int kOpenList = 1002;
constexpr int kSave = 1003;
constexpr int kAppendList = 1004;
constexpr int kAddFolder = 1005;
constexpr int kAddFile = 1006;
constexpr int kRemove = 1007;

constexpr LPCWSTR kCaption = u"Queuewright ver.1.02";
constexpr DWORD kFileNameChars = 512;

// Filters: caption and pattern, ended by an empty text.
constexpr WCHAR kListFilter[] = u"Melodeckﾘｽﾄﾌｧｲﾙ (*.dkq)\0*.dkq\0";
// Songs wrapped in RIFF (.rmi) are offered beside Standard MIDI Files.
constexpr WCHAR kSongFilter[] = u"MIDﾌｧｲﾙ (*.mid)\0*.mid;*.rmi\0";

// What the editor keeps while it runs.
struct EditorState {
  HINSTANCE instance = nullptr;
  HWND dialog = nullptr;
  HWND list = nullptr;
  HWND bar = nullptr;
  std::u16string currentListFile;  // Save writes here without asking while the flag is set
  bool hasCurrentListFile = false;
  int widestEntry = 0;  // pixels; the list box's horizontal extent only grows
  bool changed = false;  // the entries differ from the list last opened or saved
};

constexpr TBBUTTON Button(int image, int command, BYTE state = TBSTATE_ENABLED) {
  return {image, command, state, TBSTYLE_BUTTON, 0, 0};
}
constexpr TBBUTTON kSeparator = {0, 0, 0, TBSTYLE_SEP, 0, 0};
// Append list starts disabled: there is nothing to append to yet.
constexpr TBBUTTON kButtons[] = {
    Button(0, kNew),           Button(1, kOpenList),  Button(2, kSave),    kSeparator,
    Button(3, kAppendList, 0), Button(4, kAddFolder), Button(5, kAddFile), Button(6, kRemove),
};

void EnableAppend(const EditorState& state, bool enable) {
  SendMessageW(state.bar, TB_ENABLEBUTTON, kAppendList, MAKELONG(enable ? TRUE : FALSE, 0));
}

int EntryCount(const EditorState& state) { return static_cast<int>(SendMessageW(state.list, LB_GETCOUNT, 0, 0)); }

Entries ListEntries(const EditorState& state) {
  Entries entries;
  const int count = EntryCount(state);
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(state.list, LB_GETTEXTLEN, i, 0);
    if (length < 0) continue;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(state.list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    entries.push_back(std::move(text));
  }
  return entries;
}

// Widens the list's scrollable width to the entry's when it is the widest so far.
void GrowExtent(EditorState& state, const std::u16string& entry) {
  HDC dc = GetDC(state.list);
  if (!dc) return;
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(state.list, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  const bool measured = GetTextExtentExPointW(dc, entry.c_str(), static_cast<int>(entry.size()), 0, nullptr, nullptr, &size);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(state.list, dc);
  if (measured && size.cx >= state.widestEntry) {
    SendMessageW(state.list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(size.cx), 0);
    state.widestEntry = size.cx;
  }
}

// Puts a new entry just below the selection (at the top with none); the selection stays.
void InsertAfterSelection(EditorState& state, const std::u16string& entry) {
  const LRESULT selected = SendMessageW(state.list, LB_GETCURSEL, 0, 0);
  const WPARAM index = selected == LB_ERR ? 0 : static_cast<WPARAM>(selected + 1);
  SendMessageW(state.list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(entry.c_str()));
  GrowExtent(state, entry);
  EnableAppend(state, true);
  state.changed = true;
}

// Appends the entries of a list file; false when the reader refused the file.
bool AppendListFile(EditorState& state, LPCWSTR path) {
  const auto entries = ReadListFile(path);
  if (!entries) return false;
  for (const auto& entry : *entries) {
    SendMessageW(state.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    GrowExtent(state, entry);
  }
  return true;
}

void ForgetListFile(EditorState& state) {
  SetWindowTextW(state.dialog, kCaption);
  EnableAppend(state, false);
  state.hasCurrentListFile = false;
}

void TakeListFile(EditorState& state, const std::u16string& path) {
  SetWindowTextW(state.dialog, path.c_str());
  state.currentListFile = path;
  state.hasCurrentListFile = true;
  EnableAppend(state, true);
}

// Runs an open or save dialog; answers the chosen path, or empty on cancel.
std::u16string AskFileName(const EditorState& state, bool save, LPCWSTR filter, DWORD filterIndex, DWORD flags,
                           LPCWSTR extension) {
  WCHAR file[kFileNameChars] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = state.dialog;
  request.hInstance = state.instance;
  request.lpstrFilter = filter;
  request.nFilterIndex = filterIndex;
  request.lpstrFile = file;
  request.nMaxFile = kFileNameChars;
  request.Flags = flags;
  request.lpstrDefExt = extension;
  const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  file[kFileNameChars - 1] = 0;
  return chosen ? std::u16string(file) : std::u16string();
}

std::u16string AskListFile(const EditorState& state) {
  return AskFileName(state, false, kListFilter, 1, OFN_FILEMUSTEXIST, u"dkq");
}

void OnNew(EditorState& state) {
  if (MessageBoxW(state.dialog, u"全て削除されますがよろしいですか？", u"新規作成", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  SendMessageW(state.list, LB_RESETCONTENT, 0, 0);
  ForgetListFile(state);
  state.changed = false;
}

void OnOpenList(EditorState& state) {
  const std::u16string path = AskListFile(state);
  if (path.empty()) return;
  SendMessageW(state.list, LB_RESETCONTENT, 0, 0);
  state.changed = false;
  // A file the reader refuses is not taken as the list file, so Save cannot overwrite it.
  if (AppendListFile(state, path.c_str()))
    TakeListFile(state, path);
  else
    ForgetListFile(state);
}

// Save; answers whether the list was written.
bool Save(EditorState& state) {
  if (EntryCount(state) == 0) {
    MessageBoxW(state.dialog, u"項目がありません", u"保存", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (state.hasCurrentListFile) {
    const bool written = WriteListFile(state.currentListFile.c_str(), ListEntries(state));
    if (written)
      MessageBoxW(state.dialog, u"リストファイルの保存が完了しました", u"保存完了", MB_OK | MB_ICONINFORMATION);
    else
      MessageBoxW(state.dialog, u"リストの保存に失敗しました", u"エラー", MB_OK | MB_ICONSTOP);
    state.changed &= !written;
    return written;
  }
  const std::u16string chosen = AskFileName(state, true, kListFilter, 0, 0, u"dkq");
  if (chosen.empty()) return false;
  const std::u16string path = SavePathFromDialog(chosen);
  if (!WriteListFile(path.c_str(), ListEntries(state))) {
    MessageBoxW(state.dialog, u"リストの保存に失敗しました", path.c_str(), MB_OK | MB_ICONSTOP);
    return false;
  }
  TakeListFile(state, path);
  state.changed = false;
  return true;
}

void OnSave(EditorState& state) { Save(state); }

void OnAppendList(EditorState& state) {
  const std::u16string path = AskListFile(state);
  if (!path.empty()) state.changed |= AppendListFile(state, path.c_str());
}

void OnAddFolder(EditorState& state) {
  WCHAR folder[kFolderResultChars] = {};
  if (RunFolderPicker(state.instance, folder) == 1) InsertAfterSelection(state, folder);
}

void OnAddFile(EditorState& state) {
  const std::u16string path = AskFileName(state, false, kSongFilter, 1, OFN_FILEMUSTEXIST, u"mid");
  if (!path.empty()) InsertAfterSelection(state, path);
}

void OnRemove(EditorState& state) {
  const LRESULT selected = SendMessageW(state.list, LB_GETCURSEL, 0, 0);
  if (selected == LB_ERR) return;
  if (SendMessageW(state.list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0) == 0) EnableAppend(state, false);
  state.changed = true;
}

// Closing (the close box, Escape, the desktop's close) with changes that Save could write
// asks first: Yes saves as Save does and closes once the list is written, No closes, Cancel
// keeps the editor open. An empty list cannot be saved, so it closes without asking.
bool MayClose(EditorState& state) {
  if (!state.changed || EntryCount(state) == 0) return true;
  switch (MessageBoxW(state.dialog, u"リストが変更されています。保存しますか？", u"終了", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return Save(state);
    case IDNO: return true;
    default: return false;
  }
}

void OnInitDialog(EditorState& state, HWND dialog) {
  state.dialog = dialog;
  state.list = GetDlgItem(dialog, kListId);
  state.bar = CommandBar_Create(state.instance, dialog, kCommandBarId);
  CommandBar_AddBitmap(state.bar, state.instance, kCommandImages, kImageCount, kImageSize, kImageSize);
  CommandBar_AddButtons(state.bar, static_cast<UINT>(std::size(kButtons)), kButtons);
  CommandBar_Show(state.bar, TRUE);
}

constexpr Command<EditorState> kCommands[] = {
    {kNew, OnNew}, {kOpenList, OnOpenList}, {kSave, OnSave}, {kAppendList, OnAppendList},
    {kAddFolder, OnAddFolder}, {kAddFile, OnAddFile}, {kRemove, OnRemove},
};

}  // namespace

void RunEditor(HINSTANCE instance) {
  EditorState state;
  state.instance = instance;
  RunStateDialog<EditorState, OnInitDialog, kCommands, MayClose>(instance, kEditorDialog, state);
}

}  // namespace editor

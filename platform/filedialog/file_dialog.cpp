// GetOpenFileNameW and GetSaveFileNameW: one modal dialog of the layer's own, built from a
// template in memory with the standard controls. It shows one folder of the device at a
// time (its folders, then its files that match the chosen filter), goes into a folder on a
// double tap or when its name is typed, goes up with "↑", and checks the chosen name as the
// request's flags ask before it answers.
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "ce/commdlg.h"
#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/files.h"
#include "ce/text.h"
#include "ce/windows.h"
#include "filedialog/names.h"

namespace ce::filedialog {
namespace {

enum : WORD { kUp = 1101, kFolderText = 1102, kList = 1103, kName = 1104, kType = 1105 };

constexpr char16_t kFileMissing[] = u"ファイルが見つかりません。\nファイル名を確認してください。";
constexpr char16_t kFolderMissing[] = u"フォルダが見つかりません。";
constexpr char16_t kOverwrite[] = u" は既に存在します。\n上書きしますか？";

// The dialog's answer when it ended without a name for a reason the session holds.
constexpr INT_PTR kFailed = 100;

thread_local DWORD lastError = 0;

struct Entry {
  std::u16string name;
  bool folder;
};

// One run of the dialog.
struct Session {
  OPENFILENAMEW* request = nullptr;
  bool save = false;
  std::u16string title;
  std::vector<Filter> filters;
  size_t filter = 0;
  std::u16string folder = u"\\";
  std::vector<Entry> entries;  // as the list box shows them
  DWORD error = 0;             // why the dialog ended without a name
};

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(path.c_str()); }
bool IsFolder(const std::u16string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A text of the caller's of at most `most` characters (it need not end within them).
std::u16string Bounded(LPCWSTR text, size_t most) {
  if (!text) return {};
  size_t length = 0;
  while (length < most && text[length]) ++length;
  return {text, length};
}

bool NameLess(const Entry& a, const Entry& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                      [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
}

// Reads the folder shown: its folders, then the files the filter takes, each group by name.
void List(HWND dialog, Session& session) {
  std::vector<Entry> folders, files;
  const std::u16string pattern = session.folder == u"\\" ? u"\\*" : session.folder + u"\\*";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::u16string name = Bounded(found.cFileName, MAX_PATH);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        folders.push_back({std::move(name), true});
      else if (MatchesAny(session.filters[session.filter], name))
        files.push_back({std::move(name), false});
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  std::sort(folders.begin(), folders.end(), NameLess);
  std::sort(files.begin(), files.end(), NameLess);
  session.entries = std::move(folders);
  session.entries.insert(session.entries.end(), files.begin(), files.end());

  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Entry& entry : session.entries) {
    const std::u16string shown = entry.folder ? entry.name + u"\\" : entry.name;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
  SetDlgItemTextW(dialog, kFolderText, session.folder.c_str());
  EnableWindow(GetDlgItem(dialog, kUp), session.folder != u"\\");
}

void Enter(HWND dialog, Session& session, std::u16string folder) {
  session.folder = std::move(folder);
  SetDlgItemTextW(dialog, kName, u"");
  List(dialog, session);
}

void Refuse(HWND dialog, const Session& session, const char16_t* text) {
  MessageBoxW(dialog, text, session.title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Puts the chosen path into the request; false when it does not fit.
bool Answer(Session& session, const std::u16string& path) {
  OPENFILENAMEW& request = *session.request;
  if (path.size() + 1 > request.nMaxFile) {
    session.error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(path.begin(), path.end(), request.lpstrFile);
  request.lpstrFile[path.size()] = u'\0';
  const std::u16string_view name = NameOf(path);
  request.nFileOffset = static_cast<WORD>(path.size() - name.size());
  request.nFileExtension = static_cast<WORD>(ExtensionOffset(path));
  request.nFilterIndex = static_cast<DWORD>(session.filter + 1);
  if (request.lpstrFileTitle && request.nMaxFileTitle > 0) {
    const size_t n = std::min<size_t>(name.size(), request.nMaxFileTitle - 1);
    std::copy_n(name.begin(), n, request.lpstrFileTitle);
    request.lpstrFileTitle[n] = u'\0';
  }
  return true;
}

// OK: a folder named or selected is entered; a file name is checked and answered.
void Accept(HWND dialog, Session& session) {
  char16_t typed[MAX_PATH + 1];
  GetDlgItemTextW(dialog, kName, typed, MAX_PATH + 1);
  std::u16string name = Bounded(typed, MAX_PATH);
  while (!name.empty() && name.back() == u' ') name.pop_back();
  while (!name.empty() && name.front() == u' ') name.erase(name.begin());
  if (name.empty()) {
    const LRESULT selected = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
    if (selected >= 0 && static_cast<size_t>(selected) < session.entries.size()) {
      const Entry& entry = session.entries[selected];
      if (entry.folder) Enter(dialog, session, Resolve(session.folder, entry.name));
    }
    return;
  }
  // A host path ("/home/me/music/a.mid") names its file by the device path that stands for
  // it; one outside the root folder is read as a device path with "/" separators.
  if (name.front() == u'/') {
    if (std::u16string device = DevicePathFromHostPath(Utf8FromUtf16(name)); !device.empty()) name = std::move(device);
  }
  std::u16string path = Resolve(session.folder, name);
  if (path == u"\\" || IsFolder(path)) {
    Enter(dialog, session, std::move(path));
    return;
  }
  const OPENFILENAMEW& request = *session.request;
  const std::u16string extension = Bounded(request.lpstrDefExt, MAX_PATH);
  if (!extension.empty() && ExtensionOffset(path) == 0) path += u"." + extension;
  if ((request.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(FolderOf(path))) {
    Refuse(dialog, session, kFolderMissing);
    return;
  }
  const DWORD attributes = Attributes(path);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  if ((request.Flags & OFN_FILEMUSTEXIST) && !exists) {
    Refuse(dialog, session, kFileMissing);
    return;
  }
  if (session.save && (request.Flags & OFN_OVERWRITEPROMPT) && exists) {
    const std::u16string question = path + kOverwrite;
    if (MessageBoxW(dialog, question.c_str(), session.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  EndDialog(dialog, Answer(session, path) ? IDOK : kFailed);
}

// The device path of the user's home folder; empty when HOME is not set or lies outside the
// folder that stands for the device's root.
std::u16string HomeFolder() {
  const char* home = getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  const std::u16string folder = ce::DevicePathFromHostPath(home);
  return !folder.empty() && IsFolder(folder) ? folder : std::u16string();
}

void Init(HWND dialog, Session& session) {
  SetWindowTextW(dialog, session.title.c_str());
  HWND type = GetDlgItem(dialog, kType);
  for (const Filter& filter : session.filters)
    SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.caption.c_str()));
  SendMessageW(type, CB_SETCURSEL, session.filter, 0);

  // The first folder: the one asked for, else the initial name's, else the user's home
  // folder (where the device's documents folder would be), else the root.
  const OPENFILENAMEW& request = *session.request;
  const std::u16string initial = Bounded(request.lpstrFile, request.nMaxFile);
  const std::u16string asked = Bounded(request.lpstrInitialDir, MAX_PATH);
  if (!asked.empty() && asked.front() == u'\\' && IsFolder(Resolve(u"\\", asked)))
    session.folder = Resolve(u"\\", asked);
  else if (!initial.empty() && initial.front() == u'\\' && IsFolder(FolderOf(Resolve(u"\\", initial))))
    session.folder = FolderOf(Resolve(u"\\", initial));
  else if (const std::u16string home = HomeFolder(); !home.empty())
    session.folder = home;
  List(dialog, session);
  const std::u16string shownName(initial.find(u'\\') == std::u16string::npos ? initial : NameOf(initial));
  SetDlgItemTextW(dialog, kName, shownName.c_str());
  SetFocus(GetDlgItem(dialog, kName));
}

Session* SessionOf(HWND dialog) { return reinterpret_cast<Session*>(GetWindowLongPtrW(dialog, DWL_USER)); }

INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWL_USER, lParam);
    Init(dialog, *reinterpret_cast<Session*>(lParam));
    return FALSE;  // the focus is set
  }
  Session* session = SessionOf(dialog);
  if (!session || message != WM_COMMAND) return FALSE;
  const WORD id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK:
      Accept(dialog, *session);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case kUp:
      if (session->folder != u"\\") Enter(dialog, *session, FolderOf(session->folder));
      return TRUE;
    case kType:
      if (code == CBN_SELCHANGE) {
        const LRESULT chosen = SendDlgItemMessageW(dialog, kType, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < session->filters.size()) {
          session->filter = static_cast<size_t>(chosen);
          List(dialog, *session);
        }
      }
      return TRUE;
    case kList: {
      const LRESULT selected = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
      if (selected < 0 || static_cast<size_t>(selected) >= session->entries.size()) return TRUE;
      const Entry entry = session->entries[selected];
      if (code == LBN_SELCHANGE && !entry.folder) SetDlgItemTextW(dialog, kName, entry.name.c_str());
      if (code == LBN_DBLCLK) {
        if (entry.folder)
          Enter(dialog, *session, Resolve(session->folder, entry.name));
        else
          Accept(dialog, *session);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

DialogItemTemplate Item(WORD classNumber, const char16_t* text, WORD id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                        DWORD style) {
  DialogItemTemplate item;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  item.id = id;
  item.windowClass.number = classNumber;
  item.text.name = text;
  return item;
}

// The dialog, in dialog units of its 9-point font.
DialogTemplate Layout() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.cx = 135;
  t.cy = 125;
  t.pointSize = 9;
  t.faceName = u"ＭＳ Ｐゴシック";
  constexpr WORD kNoId = 0xFFFF;
  t.items = {
      Item(CE_DLG_CLASS_BUTTON, u"↑", kUp, 1, 1, 16, 12, BS_PUSHBUTTON | WS_TABSTOP),
      Item(CE_DLG_CLASS_STATIC, u"", kFolderText, 20, 3, 114, 10, SS_LEFTNOWORDWRAP | SS_NOPREFIX),
      Item(CE_DLG_CLASS_LISTBOX, u"", kList, 1, 15, 133, 62,
           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
      Item(CE_DLG_CLASS_STATIC, u"名前:", kNoId, 1, 81, 22, 10, SS_LEFT),
      Item(CE_DLG_CLASS_EDIT, u"", kName, 24, 79, 110, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
      Item(CE_DLG_CLASS_STATIC, u"種類:", kNoId, 1, 95, 22, 10, SS_LEFT),
      Item(CE_DLG_CLASS_COMBOBOX, u"", kType, 24, 93, 110, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      Item(CE_DLG_CLASS_BUTTON, u"OK", IDOK, 40, 109, 45, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
      Item(CE_DLG_CLASS_BUTTON, u"ｷｬﾝｾﾙ", IDCANCEL, 89, 109, 45, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  return t;
}

BOOL Run(LPOPENFILENAMEW request, bool save) {
  lastError = 0;
  if (!request) {
    lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (request->lStructSize != OPENFILENAME_SIZE_DEVICE && request->lStructSize != sizeof(OPENFILENAMEW)) {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!request->lpstrFile || request->nMaxFile == 0) {
    lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  Session session;
  session.request = request;
  session.save = save;
  const std::u16string title = Bounded(request->lpstrTitle, MAX_PATH);
  session.title = !title.empty() ? title : save ? u"名前を付けて保存" : u"開く";
  session.filters = ParseFilters(request->lpstrFilter);
  if (request->nFilterIndex >= 1 && request->nFilterIndex <= session.filters.size())
    session.filter = request->nFilterIndex - 1;
  const INT_PTR answer = DialogBoxFromTemplate(Layout(), request->hInstance, request->hwndOwner, Procedure,
                                               reinterpret_cast<LPARAM>(&session));
  if (answer == IDOK) return TRUE;
  if (answer == -1) lastError = CDERR_DIALOGFAILURE;
  if (answer == kFailed) lastError = session.error;
  return FALSE;
}

}  // namespace
}  // namespace ce::filedialog

BOOL GetOpenFileNameW(LPOPENFILENAMEW request) { return ce::filedialog::Run(request, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW request) { return ce::filedialog::Run(request, true); }
DWORD CommDlgExtendedError() { return ce::filedialog::lastError; }

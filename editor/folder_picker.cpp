#include "editor/folder_picker.h"

#include <algorithm>
#include <string>

#include <ce/dialogs.h>
#include <ce/files.h>
#include <ce/imagelist.h>
#include <ce/resources.h>
#include <ce/text.h>
#include <ce/treeview.h>
#include <ce/windows.h>

#include "editor/modal_dialog.h"

namespace editor {
namespace {

constexpr int kPickerDialog = 106;
constexpr int kTreeId = 1004;
constexpr int kClosedFolderIcon = 110;
constexpr int kOpenFolderIcon = 111;
constexpr int kClosedImage = 0;
constexpr int kOpenImage = 1;
// Longest folder path the scan lists and longest item text read back.
constexpr size_t kMaxFolderPath = MAX_PATH;

// What the picker holds while it is open.
struct Picker {
  HINSTANCE instance = nullptr;
  WCHAR* result = nullptr;
  HWND dialog = nullptr;
  HICON closedIcon = nullptr;
  HICON openIcon = nullptr;
  HIMAGELIST images = nullptr;
};

HTREEITEM InsertFolder(HWND tree, HTREEITEM parent, LPCWSTR name) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPWSTR>(name);
  insert.item.iImage = kClosedImage;
  insert.item.iSelectedImage = kOpenImage;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Adds the folders directly in `path` under `item`, each followed at once by its own
// folders, in the order the listing gives them.
void ScanFolder(HWND tree, const std::u16string& path, HTREEITEM item) {
  const std::u16string pattern = path + u"\\*.*";
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    found.cFileName[MAX_PATH - 1] = 0;
    HTREEITEM child = InsertFolder(tree, item, found.cFileName);
    const std::u16string childPath = path + u"\\" + found.cFileName;
    // A path too long for the device is shown but not listed, which also ends any loop.
    if (child && childPath.size() < kMaxFolderPath) ScanFolder(tree, childPath, child);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

HICON LoadSmallIcon(HINSTANCE instance, int id) {
  return reinterpret_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

void OnInitDialog(Picker& picker, HWND dialog) {
  picker.dialog = dialog;
  picker.images = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 2, 0);
  picker.closedIcon = LoadSmallIcon(picker.instance, kClosedFolderIcon);
  picker.openIcon = LoadSmallIcon(picker.instance, kOpenFolderIcon);
  if (!picker.closedIcon || !picker.openIcon) MessageBoxW(dialog, u"アイコンがロードできません", u"警告", MB_OK);
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(picker.closedIcon));
  ImageList_AddIcon(picker.images, picker.closedIcon);
  ImageList_AddIcon(picker.images, picker.openIcon);
  if (!picker.images) MessageBoxW(dialog, u"イメージリストが作成できません", u"警告", MB_OK);

  HWND tree = GetDlgItem(dialog, kTreeId);
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(picker.images));
  HTREEITEM root = InsertFolder(tree, TVI_ROOT, u"\\");
  ScanFolder(tree, u"", root);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
}

// The selected folder's path: each item's text from the root down, every text that does
// not start with a backslash followed by one. Empty when nothing is selected.
std::u16string SelectedPath(HWND tree) {
  std::u16string path;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  while (item) {
    WCHAR text[kMaxFolderPath + 1] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = static_cast<int>(kMaxFolderPath + 1);
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    std::u16string part = text;
    if (!part.starts_with(u'\\')) part += u'\\';
    path = part + path;
    item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
  }
  return path;
}

void OnOk(Picker& picker) {
  const std::u16string path = SelectedPath(GetDlgItem(picker.dialog, kTreeId));
  const size_t length = std::min(path.size(), kFolderResultChars - 1);
  path.copy(picker.result, length);
  picker.result[length] = 0;
  EndDialog(picker.dialog, 1);
}

constexpr Command<Picker> kCommands[] = {{IDOK, OnOk}};

}  // namespace

int RunFolderPicker(HINSTANCE instance, WCHAR* result) {
  Picker picker;
  picker.instance = instance;
  picker.result = result;
  const INT_PTR answer = RunStateDialog<Picker, OnInitDialog, kCommands>(instance, kPickerDialog, picker);
  // The icons and the image list outlive the tree view, which draws with them to the end.
  if (picker.closedIcon) DestroyIcon(picker.closedIcon);
  if (picker.openIcon) DestroyIcon(picker.openIcon);
  if (picker.images) ImageList_Destroy(picker.images);
  return answer == 1 ? 1 : 0;
}

}  // namespace editor

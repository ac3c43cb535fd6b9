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
#include "window_state/window_state.h"

namespace editor {
namespace {

constexpr int kPickerDialog = 106;
constexpr int kTreeId = 1004;
constexpr int kClosedFolderIcon = 110;
constexpr int kOpenFolderIcon = 111;
constexpr int kClosedImage = 0;
constexpr int kOpenImage = 1;
// Longest item text read back.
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

// Item parameters: whether the item's folder has been listed into the tree yet.
constexpr LPARAM kUnlisted = 0;
constexpr LPARAM kListed = 1;

// The picker opens a folder only where that cannot lead back into the tree or into the
// host's virtual file systems: a folder reached through a link, or one of those, is listed
// without a button and never listed itself.
bool MayOpen(const WIN32_FIND_DATAW& found) {
  return !(found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SYSTEM));
}

HTREEITEM InsertFolder(HWND tree, HTREEITEM parent, LPCWSTR name, bool mayOpen) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(name);
  insert.item.iImage = kClosedImage;
  insert.item.iSelectedImage = kOpenImage;
  insert.item.cChildren = mayOpen ? 1 : 0;
  insert.item.lParam = kUnlisted;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The folder path an item stands for: each item's text from the root down, every text that
// does not start with a backslash followed by one ("\" for the root, "\A\B\" below it).
std::u16string PathOf(HWND tree, HTREEITEM item) {
  std::u16string path;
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

// Adds the folders directly in the item's folder under it, in the order the listing gives
// them (by name), leaving out hidden ones, the first time the item is opened; a folder without any loses its button. Only
// one level is read, so the picker shows at once on any disk and each level as it opens.
void ListFolder(HWND tree, HTREEITEM item) {
  TVITEMW state{};
  state.mask = TVIF_PARAM;
  state.hItem = item;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state)) || state.lParam == kListed) return;
  bool any = false;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((PathOf(tree, item) + u"*.*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
        continue;
      found.cFileName[MAX_PATH - 1] = 0;
      any |= InsertFolder(tree, item, found.cFileName, MayOpen(found)) != nullptr;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  state.mask = TVIF_PARAM | TVIF_CHILDREN;
  state.lParam = kListed;
  state.cChildren = any ? 1 : 0;
  SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&state));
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
  HTREEITEM root = InsertFolder(tree, TVI_ROOT, u"\\", true);
  ListFolder(tree, root);
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
}

void OnOk(Picker& picker) {
  // With nothing selected the result stays empty.
  HWND tree = GetDlgItem(picker.dialog, kTreeId);
  const auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  const std::u16string path = PathOf(tree, selected);
  const size_t length = std::min(path.size(), kFolderResultChars - 1);
  path.copy(picker.result, length);
  picker.result[length] = 0;
  EndDialog(picker.dialog, 1);
}

constexpr Command<Picker> kCommands[] = {{IDOK, OnOk}};

// The state dialog's procedure, and besides it the folders of an item read as it first opens.
INT_PTR PickerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
    if (change->hdr.idFrom == kTreeId && change->hdr.code == TVN_ITEMEXPANDINGW && change->action == TVE_EXPAND)
      ListFolder(change->hdr.hwndFrom, change->itemNew.hItem);
    return FALSE;
  }
  return StateDialogProc<Picker, OnInitDialog, kCommands>(dialog, message, wParam, lParam);
}

}  // namespace

int RunFolderPicker(HINSTANCE instance, WCHAR* result) {
  Picker picker;
  picker.instance = instance;
  picker.result = result;
  const INT_PTR answer = window_state::RunModalDialog(instance, kPickerDialog, nullptr, PickerProcedure, &picker);
  // The icons and the image list outlive the tree view, which draws with them to the end.
  if (picker.closedIcon) DestroyIcon(picker.closedIcon);
  if (picker.openIcon) DestroyIcon(picker.openIcon);
  if (picker.images) ImageList_Destroy(picker.images);
  return answer == 1 ? 1 : 0;
}

}  // namespace editor

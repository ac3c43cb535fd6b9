// control_gallery: a main window with a command bar whose first button opens a modal dialog
// holding one of every control, so scripts can drive each of them by pen and by keys.
//
// It writes one line for every WM_COMMAND, WM_NOTIFY and WM_VSCROLL the dialog gets, the
// answers of its message box and file dialog, and on OK the final state of every control,
// to the file named by GALLERY_LOG (else to stdout). Whenever a window opens it also writes
// "place NAME X Y" lines: screen points a script can tap (a control's centre, a row, a tab,
// the main window's close box). At its end it writes whether the screen put frames on a
// display: "screen presented" or "screen headless".
#include <ce/commandbar.h>
#include <ce/commdlg.h>
#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/listview.h>
#include <ce/platform.h>
#include <ce/tabcontrol.h>
#include <ce/text.h>
#include <ce/trackbar.h>
#include <ce/treeview.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Resources of gallery.rc.
constexpr int kBarImages = 101, kGalleryDialog = 200, kLeafIcon = 110, kStarIcon = 111;
// Command bar buttons.
constexpr int kBarId = 50, kOpenDialog = 101, kDisabled = 102, kToggle = 103;
// Dialog controls.
constexpr int kPush = 1001, kCheck = 1002, kAutoCheck = 1003, kManualA = 1004, kManualB = 1005, kAutoA = 1006,
              kAutoB = 1007, kPicture = 1009, kEdit = 1010, kNumber = 1011, kReadOnly = 1012, kCombo = 1013,
              kList = 1014, kTab = 1015, kListView = 1016, kTree = 1017, kTrack = 1018, kAsk = 1020, kFile = 1021;

HINSTANCE instance = nullptr;

void Log(const std::string& line) {
  // The stream is chosen once, on the first call: GALLERY_LOG opened for appending, or stdout when
  // it is unset, empty or cannot be opened. Each line is flushed at once, so a script polling the
  // file sees it while the gallery still runs.
  static FILE* out = [] {
    const char* path = std::getenv("GALLERY_LOG");
    FILE* file = path && *path ? std::fopen(path, "a") : nullptr;
    return file ? file : stdout;
  }();
  std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
}

std::string Utf8(const std::u16string& text) { return ce::Utf8FromUtf16(text); }

std::string Text(HWND window) {
  // At most 255 characters plus the terminator are read; longer window text comes back cut.
  WCHAR text[256] = {};
  GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return Utf8(text);
}

// "place NAME X Y" for the centre of a rectangle in `window`'s client coordinates.
void Place(const std::string& name, HWND window, RECT r) {
  // Integer halves, so a rectangle from 10 to 25 gives 17.
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(window, &centre);
  Log("place " + name + " " + std::to_string(centre.x) + " " + std::to_string(centre.y));
}

// The close box of a captioned window: 16 pixels square, its right edge 2 pixels in from the
// caption bar's, centred in the bar, which fills the frame's inside above the client area.
void PlaceCloseBox(const std::string& name, HWND window) {
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The frame's left border width is the distance from the frame's left edge to the client origin.
  // The x is 2 pixels in from the client area's right edge, then half the box's 16 back. The y is
  // halfway between the inside top of the frame and the client area's top: frame top 0, border 2
  // and client top 20 give 11.
  const LONG border = origin.x - frame.left;
  const LONG barRight = origin.x + client.right;
  Log("place " + name + " " + std::to_string(barRight - 2 - 8) + " " +
      std::to_string((frame.top + border + origin.y) / 2));
}

void PlaceWindow(const std::string& name, HWND window) {
  RECT r;
  GetClientRect(window, &r);
  Place(name, window, r);
}

// ---- The dialog's contents ----

std::string TreeText(HWND tree, HTREEITEM item) {
  WCHAR text[64] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = static_cast<int>(std::size(text));
  // A null item or a failed lookup yields "-", so a log line always has a word in that place.
  // Names longer than 63 characters are cut.
  if (!item || !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return "-";
  return Utf8(text);
}

HTREEITEM AddTreeItem(HWND tree, HTREEITEM parent, const char16_t* text) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPWSTR>(text);
  // Image 0 shows when the item is not selected and image 1 when it is, following the order in
  // which MakeImages adds the leaf and then the star.
  insert.item.iImage = 0;
  insert.item.iSelectedImage = 1;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HIMAGELIST MakeImages() {
  // Each call builds a separate list, one for the list view and one for the tree. Index -1 in
  // ImageList_ReplaceIcon appends, so the leaf becomes image 0 and the star image 1.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 2, 1);
  for (int id : {kLeafIcon, kStarIcon})
    ImageList_ReplaceIcon(images, -1,
                          reinterpret_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)));
  return images;
}

// Items go in out of order and the list sorts them by parameter.
int ByParameter(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(a - b); }

void FillListView(HWND view) {
  SendMessageW(view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(MakeImages()));
  const char16_t* columns[] = {u"名前", u"番号"};
  for (int i = 0; i < 2; ++i) {
    // The first column is 70 pixels wide and the second 50, and iSubItem ties each column to its
    // own subitem.
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH | LVCF_FMT, LVCFMT_LEFT, i == 0 ? 70 : 50,
                     const_cast<LPWSTR>(columns[i]), 0, i};
    SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  struct Row {
    const char16_t* name;
    const char16_t* number;
    LPARAM order;
  };
  const Row rows[] = {{u"ミ", u"3", 30}, {u"ド", u"1", 10}, {u"レ", u"2", 20}};
  for (const Row& row : rows) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // An index past the end appends each row, and the index returned is where its number subitem
    // goes. The sort at the end then orders rows by lParam: ド (10), レ (20), ミ (30) become rows 0,
    // 1 and 2.
    item.iItem = 99;
    item.pszText = const_cast<LPWSTR>(row.name);
    item.lParam = row.order;
    const auto index = SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMW sub{};
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(row.number);
    SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
  }
  // The comparison subtracts the two lParams, which stay small here (10 to 30), so the int cast
  // loses nothing.
  SendMessageW(view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParameter));
}

void FillTree(HWND tree) {
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(MakeImages()));
  HTREEITEM fruit = AddTreeItem(tree, TVI_ROOT, u"果物");
  AddTreeItem(tree, fruit, u"りんご");
  AddTreeItem(tree, fruit, u"みかん");
  HTREEITEM vegetables = AddTreeItem(tree, TVI_ROOT, u"野菜");
  AddTreeItem(tree, vegetables, u"にんじん");
  // Only 果物 is expanded, so the visible rows are 果物, りんご, みかん, 野菜, and にんじん shows only once 野菜 is
  // opened.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit));
}

void FillControls(HWND dialog) {
  // The number field starts at 42, the first manual radio is checked, and the first auto radio is
  // checked by message.
  SetDlgItemInt(dialog, kNumber, 42, FALSE);
  CheckRadioButton(dialog, kManualA, kManualB, kManualA);
  SendDlgItemMessageW(dialog, kAutoA, BM_SETCHECK, BST_CHECKED, 0);
  for (const char16_t* colour : {u"赤", u"緑", u"青"})
    SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(colour));
  SendDlgItemMessageW(dialog, kCombo, CB_SETCURSEL, 0, 0);
  // Eight entries, 項目1 to 項目8, each with a long description. The 320-pixel horizontal extent lets
  // the list box scroll sideways across them.
  for (int i = 1; i <= 8; ++i) {
    const std::u16string entry = u"項目" + ce::Utf16FromUtf8(std::to_string(i)) + u" 横に長く続く説明の文字列";
    SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  SendDlgItemMessageW(dialog, kList, LB_SETHORIZONTALEXTENT, 320, 0);
  const char16_t* tabs[] = {u"一", u"二", u"三"};
  for (int i = 0; i < 3; ++i) {
    TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(tabs[i]), 0, -1, 0};
    SendDlgItemMessageW(dialog, kTab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
  }
  FillListView(GetDlgItem(dialog, kListView));
  FillTree(GetDlgItem(dialog, kTree));
  // The trackbar runs from 0 to 10 and starts at 3.
  SendDlgItemMessageW(dialog, kTrack, TBM_SETRANGE, FALSE, MAKELONG(0, 10));
  SendDlgItemMessageW(dialog, kTrack, TBM_SETPOS, FALSE, 3);
}

// Where a script taps: every control, and the rows, tabs and thumb inside them.
void PlaceControls(HWND dialog) {
  // Each control's place name is its decimal ID, so the OK button is "1" and the push button
  // "1001".
  for (int id : {IDOK, kPush, kCheck, kAutoCheck, kManualA, kManualB, kAutoA, kAutoB, kPicture, kEdit, kNumber,
                 kReadOnly, kCombo, kList, kTab, kListView, kTree, kTrack, kAsk, kFile})
    PlaceWindow(std::to_string(id), GetDlgItem(dialog, id));

  HWND number = GetDlgItem(dialog, kNumber);
  RECT r;
  GetClientRect(number, &r);
  // A 2-pixel strip ending 2 pixels in from the right edge, whose centre is right minus 3, so a
  // tap there lands at the end of the text.
  Place("number.end", number, RECT{r.right - 4, r.top, r.right - 2, r.bottom});

  HWND list = GetDlgItem(dialog, kList);
  // Only the first three rows are placed; a row the list box gives no rectangle for is left out.
  for (int i = 0; i < 3; ++i)
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
      Place("list." + std::to_string(i), list, r);

  // The combo's list drops below its field, its rows as high as the list box's.
  HWND combo = GetDlgItem(dialog, kCombo);
  GetClientRect(combo, &r);
  // The combo's rows are assumed to start one pixel below the field and to be as tall as the list
  // box's rows. A field bottom of 20 and rows 14 high put combo.0 at y 28 and combo.1 at y 42.
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  for (int i = 0; i < 3; ++i)
    Place("combo." + std::to_string(i), combo, RECT{r.left, r.bottom + 1 + row * i, r.right, r.bottom + 1 + row * (i + 1)});

  HWND view = GetDlgItem(dialog, kListView);
  for (int i = 0; i < 3; ++i) {
    // LVM_GETITEMRECT reads the part to measure from r.left and overwrites r. The part must
    // therefore be set again before each call, here the label.
    r.left = LVIR_LABEL;
    if (SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
      Place("lv." + std::to_string(i), view, r);
  }

  HWND tree = GetDlgItem(dialog, kTree);
  // The counter advances even when an item's rectangle fails, so tv.N stays the Nth visible row:
  // tv.1 is りんご while 果物 is expanded.
  int visible = 0;
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)); item;
       item = reinterpret_cast<HTREEITEM>(
           SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)))) {
    std::memcpy(&r, &item, sizeof item);  // the item to measure goes in at the rectangle's start
    // TRUE asks for the rectangle of the item's text only, not the full row width.
    if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
      Place("tv." + std::to_string(visible), tree, r);
    ++visible;
  }

  HWND tab = GetDlgItem(dialog, kTab);
  for (int i = 0; i < 3; ++i)
    if (SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
      Place("tab." + std::to_string(i), tab, r);

  HWND track = GetDlgItem(dialog, kTrack);
  // The thumb and channel rectangles are in the trackbar's client coordinates. The two one-pixel
  // strips mark the channel's ends, and a drag of the thumb to channel.bottom is how a script
  // reaches one end of the range.
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
  Place("thumb", track, r);
  SendMessageW(track, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
  Place("channel.top", track, RECT{r.left, r.top, r.right, r.top + 1});
  Place("channel.bottom", track, RECT{r.left, r.bottom - 1, r.right, r.bottom});
}

// ---- What the dialog reports ----

std::string NotifyLine(const NMHDR& header) {
  // Every line starts with the sender's control ID; a code with no case below is written as a
  // signed number.
  const std::string from = "notify " + std::to_string(header.idFrom) + " ";
  switch (header.code) {
    case LVN_ITEMCHANGED: {
      // The cast relies on NMLISTVIEW beginning with its NMHDR. uNewState is logged as a number,
      // for example 3 for a row both focused and selected.
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      return from + "itemchanged " + std::to_string(change.iItem) + " " + std::to_string(change.uNewState);
    }
    case TVN_SELCHANGEDW:
      return from + "selchanged " +
             TreeText(header.hwndFrom, reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
    case TVN_ITEMEXPANDEDW:
      return from + "expanded " +
             TreeText(header.hwndFrom, reinterpret_cast<const NMTREEVIEWW&>(header).itemNew.hItem);
    case TCN_SELCHANGE:
      // The new tab comes from asking the control for its current selection; the notification
      // itself does not carry it.
      return from + "tabchange " + std::to_string(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0));
    case TCN_SELCHANGING: return from + "tabchanging";
    case TVN_SELCHANGINGW: return from + "selchanging";
    case TVN_ITEMEXPANDINGW: return from + "expanding";
    case LVN_KEYDOWN: return from + "keydown " + std::to_string(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
    case NM_CLICK: return from + "click";
    case NM_DBLCLK: return from + "dblclk";
    case NM_RETURN: return from + "return";
    case NM_SETFOCUS: return from + "setfocus";
    case NM_KILLFOCUS: return from + "killfocus";
    default: return from + std::to_string(static_cast<int>(header.code));
  }
}

// Returns the first checked button in a range of consecutive IDs, or 0 when none is checked. This
// needs 1004 to 1005 and 1006 to 1007 to stay adjacent.
int CheckedOf(HWND dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED) return id;
  return 0;
}

// Always writes the same 13 lines in the same order. A reader that splits "final " lines into
// groups of thirteen would misassign every later dialog if a line were added or dropped.
void LogFinalState(HWND dialog) {
  auto item = [dialog](int id) { return GetDlgItem(dialog, id); };
  auto send = [dialog](int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return std::to_string(SendDlgItemMessageW(dialog, id, message, wParam, lParam));
  };
  BOOL translated = FALSE;
  // translated stays FALSE when the field does not read as a number, for example when empty, and
  // the line then reads "-".
  const UINT number = GetDlgItemInt(dialog, kNumber, &translated, FALSE);
  HWND view = item(kListView);
  // A start of -1 searches from the first row. With nothing selected the result is -1, the lookup
  // is skipped and the line reads "final listview -1 " with an empty name.
  const auto selected = SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  WCHAR name[32] = {};
  LVITEMW data{};
  data.mask = LVIF_TEXT;
  data.iItem = static_cast<int>(selected);
  data.pszText = name;
  data.cchTextMax = static_cast<int>(std::size(name));
  if (selected >= 0) SendMessageW(view, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  HWND tree = item(kTree);
  // TVGN_CARET is the selected item; a null caret is logged as "-" through TreeText.
  const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));

  Log("final check " + send(kCheck, BM_GETCHECK));
  Log("final autocheck " + send(kAutoCheck, BM_GETCHECK));
  Log("final manual " + std::to_string(CheckedOf(dialog, kManualA, kManualB)));
  Log("final auto " + std::to_string(CheckedOf(dialog, kAutoA, kAutoB)));
  Log("final edit " + Text(item(kEdit)));
  Log("final number " + (translated ? std::to_string(number) : std::string("-")));
  Log("final readonly " + Text(item(kReadOnly)));
  Log("final combo " + send(kCombo, CB_GETCURSEL));
  Log("final list " + send(kList, LB_GETCURSEL));
  Log("final listview " + std::to_string(selected) + " " + Utf8(name));
  Log("final tree " + TreeText(tree, caret));
  Log("final tab " + send(kTab, TCM_GETCURSEL));
  Log("final track " + send(kTrack, TBM_GETPOS));
}

void Ask(HWND dialog) {
  const int answer = MessageBoxW(dialog, u"続けますか？\n二行目の説明です。", u"質問", MB_YESNO | MB_ICONQUESTION);
  // Yes and no are logged as words; any other result is logged as its number.
  Log(std::string("answer ") + (answer == IDYES ? "yes" : answer == IDNO ? "no" : std::to_string(answer)));
}

void ChooseFile(HWND dialog) {
  WCHAR path[MAX_PATH] = {};
  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = dialog;
  // The filter is pairs of display name and pattern, each ending in a NUL. The string literal's
  // own terminator supplies the final NUL that ends the list.
  request.lpstrFilter = u"MIDI (*.mid)\0*.mid\0すべて (*.*)\0*.*\0";
  request.lpstrFile = path;
  request.nMaxFile = static_cast<DWORD>(std::size(path));
  request.lpstrInitialDir = u"\\songs";
  // The default extension is added to a name typed without one, so typing "b" in \songs returns
  // \songs\b.mid. OFN_FILEMUSTEXIST rejects names that do not exist.
  request.lpstrDefExt = u"mid";
  request.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameW(&request))
    Log("file " + Utf8(path));
  else
    Log("file cancel " + std::to_string(CommDlgExtendedError()));
}

void OnCommand(HWND dialog, int id, int code) {
  // Every command is logged first, including notifications other than clicks, such as 768
  // (EN_CHANGE) from the edit. Only clicks go on to the switch below.
  Log("command " + std::to_string(id) + " " + std::to_string(code));
  if (code != BN_CLICKED) return;
  switch (id) {
    case IDOK:
      // The state is read before EndDialog, while the controls still exist.
      LogFinalState(dialog);
      EndDialog(dialog, IDOK);
      return;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return;
    case kCheck:
      // This checkbox is toggled here by reading its check and setting the opposite.
      SendDlgItemMessageW(dialog, kCheck, BM_SETCHECK,
                          SendDlgItemMessageW(dialog, kCheck, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED
                                                                                                 : BST_CHECKED,
                          0);
      return;
    case kManualA:
    case kManualB:
      // The manual pair is checked by hand, clearing the other button of the two.
      CheckRadioButton(dialog, kManualA, kManualB, id);
      return;
    case kAsk:
      return Ask(dialog);
    case kFile:
      return ChooseFile(dialog);
  }
}

INT_PTR GalleryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillControls(dialog);
      PlaceControls(dialog);
      return TRUE;
    case WM_COMMAND:
      // The low word is the control ID and the high word its notification code.
      OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      Log(NotifyLine(*reinterpret_cast<const NMHDR*>(lParam)));
      return TRUE;
    case WM_VSCROLL:
      // The low word is the scroll code. The position is read from the trackbar whose handle
      // arrives in lParam, so the line shows where the thumb is after the event.
      Log("vscroll " + std::to_string(LOWORD(wParam)) + " " +
          std::to_string(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return TRUE;
    case WM_LBUTTONDOWN:  // taps that controls let through, as the picture does
      Log("dialog tap");
      return TRUE;
    default:
      // FALSE leaves every other message to the default dialog handling, which supplies Tab, arrow
      // and Enter navigation.
      return FALSE;
  }
}

// ---- The main window ----

void MakeCommandBar(HWND window) {
  HWND bar = CommandBar_Create(instance, window, kBarId);
  // The bitmap holds three 16×16 images; the buttons use images 0, 1 and 2, and the separator uses
  // none.
  CommandBar_AddBitmap(bar, instance, kBarImages, 3, 16, 16);
  const TBBUTTON buttons[] = {
      {0, kOpenDialog, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {0, 0, 0, TBSTYLE_SEP, 0, 0},
      {1, kDisabled, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, kToggle, TBSTATE_ENABLED, TBSTYLE_CHECK, 0, 0},
  };
  SendMessageW(bar, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  // The second button is disabled after being added, so a tap on it sends no command. The check
  // button starts checked, so its first tap logs "checked 0".
  SendMessageW(bar, TB_ENABLEBUTTON, kDisabled, FALSE);
  SendMessageW(bar, TB_CHECKBUTTON, kToggle, TRUE);
  for (int id : {kOpenDialog, kDisabled, kToggle}) {
    RECT r;
    // TB_GETITEMRECT takes a button index, not a command ID, and the separator shifts the indices:
    // kDisabled is index 2.
    const auto index = SendMessageW(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(id), 0);
    SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    Place("bar." + std::to_string(id), bar, r);
  }
}

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      MakeCommandBar(window);
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kToggle) {
        // For a command from the bar, lParam is the bar's handle, which is asked for the button's
        // new check state.
        const auto checked = SendMessageW(reinterpret_cast<HWND>(lParam), TB_ISBUTTONCHECKED, kToggle, 0);
        Log("main " + std::to_string(id) + " checked " + std::to_string(checked != 0));
      } else {
        Log("main " + std::to_string(id));
      }
      if (id == kOpenDialog)
        Log("dialog " + std::to_string(DialogBoxParamW(instance, MAKEINTRESOURCEW(kGalleryDialog), window,
                                                       GalleryDialogProc, 0)));
      return 0;
    }
    case WM_DESTROY:
      // Posting the quit message makes GetMessageW return 0 and ends the loop in WinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WinMain(HINSTANCE self, HINSTANCE, LPWSTR, int) {
  // Must be set before CreateWindowExW, because WM_CREATE runs MakeCommandBar inside that call and
  // loads the bar's bitmap from this instance.
  instance = self;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MainProc;
  windowClass.hInstance = self;
  // The light grey stock brush fills the client area below the command bar.
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = u"GalleryMain";
  RegisterClassW(&windowClass);
  // A 240×160 window at the screen's corner with a caption and system menu, hence a close box. The
  // bar's places are logged during this call, before the close box's place.
  HWND main = CreateWindowExW(0, u"GalleryMain", u"見本", WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 240, 160,
                              nullptr, nullptr, self, nullptr);
  // Measured after CreateWindowExW returns, when the frame and client rectangles are final.
  PlaceCloseBox("close", main);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Written after the loop ends, so it is the last line of a run that closes normally.
  Log(ce::PresentedFrames() > 0 ? "screen presented" : "screen headless");
  // The quit message's wParam, 0 from PostQuitMessage, becomes the exit status.
  return static_cast<int>(msg.wParam);
}

// The list view control (class "SysListView32") in report view: a header row of columns,
// then one row per item, its first column showing the item's picture from the small image
// list beside its text, the other columns its sub-items. It tells its parent of changes
// with WM_NOTIFY (NMLISTVIEW, NMITEMACTIVATE, NMLVKEYDOWN).
#pragma once
#include "ce/commctrl.h"
#include "ce/imagelist.h"

#define WC_LISTVIEWW u"SysListView32"

// Styles.
#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

// Messages. wParam and lParam as noted.
#define LVM_FIRST 0x1000
#define LVM_GETIMAGELIST (LVM_FIRST + 2)       // LVSIL_* → HIMAGELIST
// LVSIL_*, HIMAGELIST → the previous list. Without LVS_SHAREIMAGELISTS the control destroys
// its image lists when it is destroyed.
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)         // index
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)       // start (-1: from the first), LVNI_* → index or -1
#define LVM_GETITEMRECT (LVM_FIRST + 14)       // index, RECT* (left = LVIR_*) → client rectangle
#define LVM_HITTEST (LVM_FIRST + 18)           // 0, LVHITTESTINFO* → index or -1
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)     // index, partial allowed
#define LVM_DELETECOLUMN (LVM_FIRST + 28)      // column
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)    // column
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)    // column, width or LVSCW_AUTOSIZE (the widest of its texts)
#define LVSCW_AUTOSIZE (-1)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)   // rows that fit wholly
#define LVM_SETITEMSTATE (LVM_FIRST + 43)      // index (-1: every item), LVITEMW* (state, stateMask)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)      // index, mask → state
#define LVM_SORTITEMS (LVM_FIRST + 48)         // lParamSort, PFNLVCOMPARE
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMW (LVM_FIRST + 75)          // 0, LVITEMW* (iItem, iSubItem, mask)
#define LVM_SETITEMW (LVM_FIRST + 76)          // 0, LVITEMW*
#define LVM_INSERTITEMW (LVM_FIRST + 77)       // 0, LVITEMW* → index or -1
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)     // column, LVCOLUMNW* → column or -1
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)     // index, LVITEMW* (iSubItem, pszText, cchTextMax) → length
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)     // index, LVITEMW* (iSubItem, pszText)

// Image lists.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// LVITEMW fields in use.
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008

// Item states.
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008

// LVM_GETNEXTITEM: which items qualify (the state flags), and where to look (none: after
// `start` in list order).
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200

// LVM_GETITEMRECT parts.
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2

// LVHITTESTINFO flags.
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL)
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010

// LVCOLUMNW fields in use and alignments.
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

// Notifications (WM_NOTIFY, code in NMHDR). Every change of an item's state, made by a
// message or by the user, comes as LVN_ITEMCHANGED after it took effect; when an item takes
// the focus (or, with LVS_SINGLESEL, the selection) the items that lose it come first.
#define LVN_FIRST (0U - 100U)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)  // NMLISTVIEW
#define LVN_KEYDOWN (LVN_FIRST - 55)     // NMLVKEYDOWN, for every key before the list acts on it
// NM_CLICK and NM_DBLCLK come with NMITEMACTIVATE (iItem -1 when below the last row);
// NM_RETURN, NM_SETFOCUS and NM_KILLFOCUS with NMHDR alone.

struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPLVITEMW = LVITEMW*;

struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
};
using LPLVCOLUMNW = LVCOLUMNW*;

struct LVHITTESTINFO {
  POINT pt;  // client coordinates
  UINT flags;
  int iItem;
};

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;  // LVIF_STATE for a state change
  POINT ptAction;
  LPARAM lParam;  // the item's parameter
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;  // client coordinates of the tap
  LPARAM lParam;
  UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

// Sort callback: the two items' parameters and LVM_SORTITEMS's wParam; negative when the
// first comes first, positive when the second does, 0 when they are equal.
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

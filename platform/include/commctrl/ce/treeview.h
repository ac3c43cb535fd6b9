// The tree view control (class "SysTreeView32"): items in a hierarchy, each with a text,
// a normal and a selected picture from the normal image list and a parameter; branches
// expand and collapse by their button, by keys or by message. One item at a time is
// selected (the caret). It tells its parent of changes with WM_NOTIFY (NMTREEVIEWW).
#pragma once
#include "ce/commctrl.h"
#include "ce/imagelist.h"

#define WC_TREEVIEWW u"SysTreeView32"

// Styles.
#define TVS_HASBUTTONS 0x0001    // a +/- button before every item that has children
#define TVS_HASLINES 0x0002      // dotted lines from parents to children
#define TVS_LINESATROOT 0x0004   // lines and buttons for the top-level items too
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020

// Item handles with a fixed meaning where an insert or a message takes an item.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

// Messages. wParam and lParam as noted.
#define TVM_FIRST 0x1100
#define TVM_DELETEITEM (TVM_FIRST + 1)      // 0, item (TVI_ROOT: every item)
#define TVM_EXPAND (TVM_FIRST + 2)          // TVE_*, item
#define TVM_GETITEMRECT (TVM_FIRST + 4)     // text only, RECT* (holding the item on entry)
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETINDENT (TVM_FIRST + 6)
#define TVM_GETIMAGELIST (TVM_FIRST + 8)    // TVSIL_*
#define TVM_SETIMAGELIST (TVM_FIRST + 9)    // TVSIL_*, HIMAGELIST → the previous list
#define TVM_GETNEXTITEM (TVM_FIRST + 10)    // TVGN_*, item → item or null
#define TVM_SELECTITEM (TVM_FIRST + 11)     // TVGN_CARET or TVGN_FIRSTVISIBLE, item
#define TVM_GETVISIBLECOUNT (TVM_FIRST + 16)
#define TVM_HITTEST (TVM_FIRST + 17)        // 0, TVHITTESTINFO* → item or null
#define TVM_ENSUREVISIBLE (TVM_FIRST + 20)  // 0, item
#define TVM_INSERTITEMW (TVM_FIRST + 50)    // 0, TVINSERTSTRUCTW* → item or null
#define TVM_GETITEMW (TVM_FIRST + 62)       // 0, TVITEMW* (hItem, mask)
#define TVM_SETITEMW (TVM_FIRST + 63)       // 0, TVITEMW*

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// TVM_EXPAND actions.
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
#define TVE_TOGGLE 0x0003
#define TVE_COLLAPSERESET 0x8000  // with TVE_COLLAPSE: the children are deleted too

// TVM_GETNEXTITEM relations.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009

// TVITEMW fields in use.
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

// Item states.
#define TVIS_FOCUSED 0x0001
#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040

// TVHITTESTINFO flags.
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200

// Notifications (WM_NOTIFY, code in NMHDR), these with NMTREEVIEWW; a nonzero answer to
// TVN_SELCHANGINGW or TVN_ITEMEXPANDINGW stops the change. NM_CLICK, NM_DBLCLK, NM_RETURN,
// NM_SETFOCUS and NM_KILLFOCUS come with NMHDR alone. Deleting the caret's item leaves no
// caret, without a notification.
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)

// What made a selection change (NMTREEVIEWW action for TVN_SEL*); TVN_ITEMEXPAND* carry
// the TVE_* action instead.
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;  // TVIF_CHILDREN: 1 shows a button before any child exists
  LPARAM lParam;
};
using LPTVITEMW = TVITEMW*;

struct TVINSERTSTRUCTW {
  HTREEITEM hParent;       // TVI_ROOT or null for the top level
  HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
  TVITEMW item;
};
using LPTVINSERTSTRUCTW = TVINSERTSTRUCTW*;

struct TVHITTESTINFO {
  POINT pt;  // client coordinates
  UINT flags;
  HTREEITEM hItem;
};

struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;  // handle, state and parameter (pszText null)
  TVITEMW itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWW = NMTREEVIEWW*;

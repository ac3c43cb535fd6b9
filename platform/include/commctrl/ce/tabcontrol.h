// The tab control (class "SysTabControl32"): a row of tabs along the top of its window, one of
// them selected. A tap on another tab sends the parent WM_NOTIFY TCN_SELCHANGING (an answer
// of TRUE keeps the old tab), selects the tab, repaints the control and sends TCN_SELCHANGE.
// The area below the tabs is the control's to draw; pages are the caller's windows.
#pragma once
#include "ce/commctrl.h"

#define WC_TABCONTROLW u"SysTabControl32"

// Styles.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_MULTILINE 0x0200
#define TCS_FIXEDWIDTH 0x0400

// Messages.
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)  // wParam index, lParam RECT* (client coordinates)
#define TCM_GETCURSEL (TCM_FIRST + 11)    // -1 when there is no tab
#define TCM_SETCURSEL (TCM_FIRST + 12)    // answers the previous selection; sends no notification
#define TCM_HITTEST (TCM_FIRST + 13)      // lParam TCHITTESTINFO*; answers the index or -1
#define TCM_ADJUSTRECT (TCM_FIRST + 40)   // wParam TRUE: display area to window; FALSE: the reverse
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)  // wParam index, lParam TCITEMW*; answers the index or -1

// TCITEMW.mask.
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;  // TCM_GETITEMW copies into it, cchTextMax characters with the terminator
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using LPTCITEMW = TCITEMW*;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEM 0x0006
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};

// Notifications (WM_NOTIFY, an NMHDR from the control).
#define TCN_FIRST (0U - 550U)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

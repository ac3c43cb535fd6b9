// What the common controls share: the header of every WM_NOTIFY and the notification
// codes that several controls send. Each control's own messages are in its header
// (listview.h, treeview.h, imagelist.h, tabcontrol.h, trackbar.h, commandbar.h).
#pragma once
#include "ce/messages.h"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

#define NM_FIRST 0U
#define NM_CLICK (NM_FIRST - 2U)
#define NM_DBLCLK (NM_FIRST - 3U)
#define NM_RETURN (NM_FIRST - 4U)
#define NM_SETFOCUS (NM_FIRST - 7U)
#define NM_KILLFOCUS (NM_FIRST - 8U)


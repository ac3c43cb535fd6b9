// The trackbar (class "msctls_trackbar32"): a thumb that slides along a channel between a
// minimum (left or top) and a maximum (right or bottom). The pen drags the thumb or pages
// along the channel; the arrow, Page Up/Down, Home and End keys move it. Each move sends the
// parent WM_HSCROLL (WM_VSCROLL with TBS_VERT) with the TB_* code in the low word of wParam,
// the position in the high word for TB_THUMBTRACK and TB_THUMBPOSITION, and the trackbar's
// window in lParam; the pen lifting or a key going up ends with TB_ENDTRACK.
#pragma once
#include "ce/commctrl.h"

#define TRACKBAR_CLASSW u"msctls_trackbar32"

// Styles. Ticks are not drawn in any style.
#define TBS_HORZ 0x0000
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_TOP 0x0004
#define TBS_LEFT 0x0004
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080

// Messages. A position set from outside is clamped to the range; so is the position when
// the range changes.
#define TBM_GETPOS (WM_USER + 0)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)       // wParam redraw, lParam position
#define TBM_SETRANGE (WM_USER + 6)     // wParam redraw, lParam MAKELONG(min, max), both signed 16-bit
#define TBM_SETRANGEMIN (WM_USER + 7)  // wParam redraw, lParam min
#define TBM_SETRANGEMAX (WM_USER + 8)  // wParam redraw, lParam max
#define TBM_SETPAGESIZE (WM_USER + 21)  // answers the previous page size (default: a fifth of the range)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)  // answers the previous line size (default 1)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)    // lParam RECT* (client coordinates)
#define TBM_GETCHANNELRECT (WM_USER + 26)  // lParam RECT* (client coordinates)

// Notification codes in the low word of WM_HSCROLL / WM_VSCROLL.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

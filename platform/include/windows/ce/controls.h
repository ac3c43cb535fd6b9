// The standard controls: buttons (push, default push, check box, radio button, group box),
// static text and pictures, single-line edits, drop-down list combo boxes and list boxes.
// Each is a window class made with CreateWindowExW as a child; it tells its parent what the
// user did with WM_COMMAND (wParam MAKEWPARAM(id, notification), lParam the control).
// Static controls ask their parent for colours with WM_CTLCOLORSTATIC. Every control takes
// WM_SETFONT/WM_GETFONT and answers WM_GETDLGCODE.
#pragma once
#include "ce/messages.h"
#include "ce/windows.h"

// Class names.
#define WC_BUTTON u"BUTTON"
#define WC_STATIC u"STATIC"
#define WC_EDIT u"EDIT"
#define WC_COMBOBOX u"COMBOBOX"
#define WC_LISTBOX u"LISTBOX"

// Buttons. The low four bits of the style are the kind.
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1  // wParam BST_*; an auto radio button does not clear its group here
#define BM_GETSTATE 0x00F2  // BST_* of the check, | BST_PUSHED while held, | BST_FOCUS
#define BM_SETSTATE 0x00F3  // wParam non-zero: the pushed look
#define BM_SETSTYLE 0x00F4  // wParam the new kind (BS_PUSHBUTTON / BS_DEFPUSHBUTTON), lParam redraw
#define BM_CLICK 0x00F5     // acts as a tap on the button

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// BN_CLICKED (0) is in windows.h.

// Edits (single line).
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L  // typing takes digits only; WM_SETTEXT takes any text

#define EM_GETSEL 0x00B0     // answers MAKELONG(start, end); wParam/lParam, when not null, DWORD* of each
#define EM_SETSEL 0x00B1     // wParam start, lParam end; -1 start clears, -1 end means the end of the text
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_REPLACESEL 0x00C2  // lParam the text put over the selection
#define EM_LIMITTEXT 0x00C5   // wParam the most characters typing may reach (0: the largest)
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300  // after every change of the text: typing, deleting, WM_SETTEXT
#define EN_MAXTEXT 0x0501

// Statics.
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_BITMAP 0x0000000EL
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
// Taps send STN_CLICKED; without it the static lets taps through to its parent.
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172  // wParam IMAGE_BITMAP / IMAGE_ICON, lParam the image; answers the previous one
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0
#define STN_DBLCLK 1

// List boxes.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NOSEL 0x4000L

#define LB_ADDSTRING 0x0180     // lParam the text; answers its index (sorted place with LBS_SORT)
#define LB_INSERTSTRING 0x0181  // wParam the index (-1: the end); answers the index
#define LB_DELETESTRING 0x0182  // answers the count left
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186     // wParam the index, -1 for none; answers LB_ERR for -1 or a bad index
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189       // wParam index, lParam a buffer big enough (LB_GETTEXTLEN + 1)
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRINGEXACT 0x01A2  // wParam the index to search after (-1: all), lParam the text
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194  // wParam the scrollable width in pixels
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198   // lParam RECT*, client coordinates
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_GETITEMHEIGHT 0x01A1

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1  // with LBS_NOTIFY, after the user moved the selection
#define LBN_DBLCLK 2     // with LBS_NOTIFY, a double tap on an item
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Combo boxes (the drop-down list kind).
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F  // wParam TRUE opens the list, FALSE closes it
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_SELCHANGE 1  // after the user picked another entry
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8

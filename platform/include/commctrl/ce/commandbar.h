// The command bar: a toolbar along the top of its parent's client area, made with
// CommandBar_Create, its images added from a bitmap strip and its buttons with
// TB_ADDBUTTONSW. A tap on an enabled button sends the parent WM_COMMAND (idCommand,
// BN_CLICKED) with lParam the bar when the pen is lifted over it; the button looks pressed
// while the pen is down on it. Disabled buttons are drawn dimmed and take no input.
// The bar is a child window of class "ToolbarWindow32" and may be moved like any other.
#pragma once
#include "ce/commctrl.h"

#define TOOLBARCLASSNAMEW u"ToolbarWindow32"

// Button states (fsState).
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10

// Button styles (fsStyle). A TBSTYLE_CHECK button toggles its checked state at each click.
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)

// One button. iBitmap is the image index (for a separator: its width in pixels, 0 for the
// default). iString is not shown.
struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  DWORD_PTR dwData;
  INT_PTR iString;
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;

// Toolbar messages. Buttons are named by their command id unless said.
#define TB_ENABLEBUTTON (WM_USER + 1)     // wParam id, lParam enable (LOWORD)
#define TB_CHECKBUTTON (WM_USER + 2)      // wParam id, lParam check (LOWORD)
#define TB_PRESSBUTTON (WM_USER + 3)      // wParam id, lParam press (LOWORD)
#define TB_HIDEBUTTON (WM_USER + 4)       // wParam id, lParam hide (LOWORD)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_SETSTATE (WM_USER + 17)        // wParam id, lParam state
#define TB_GETSTATE (WM_USER + 18)        // -1 for an unknown id
#define TB_ADDBUTTONSW (WM_USER + 20)     // wParam count, lParam const TBBUTTON*
#define TB_DELETEBUTTON (WM_USER + 22)    // wParam index
#define TB_GETBUTTON (WM_USER + 23)       // wParam index, lParam TBBUTTON*
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)     // wParam index, lParam RECT* (client coordinates)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)

// Makes the bar as a child of `parent` with control id `id`, spanning the parent's client
// width at its top, shown at once. Null on failure.
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id);
// Adds `count` images of cx × cy pixels (0 for the default 16) from bitmap resource
// `bitmapId`, laid side by side in one strip. Pixels of the strip's top-left colour are
// transparent: the bar shows through them. Answers the index of the first image, -1 on failure.
int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int count, int cx, int cy);
// Adds `count` buttons from `buttons`; answers whether all were added.
BOOL CommandBar_AddButtons(HWND bar, UINT count, LPCTBBUTTON buttons);
BOOL CommandBar_Show(HWND bar, BOOL show);
BOOL CommandBar_IsVisible(HWND bar);
// The bar's height in pixels (0 for a handle that is no bar).
int CommandBar_Height(HWND bar);
void CommandBar_Destroy(HWND bar);

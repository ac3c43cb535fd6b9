// Dialogs: windows made from dialog templates, run modally (with a message loop of their
// own, the owner disabled meanwhile) or modelessly, and the calls that reach their controls
// by identifier. A dialog's procedure answers TRUE for a message it handled and FALSE to
// leave it to the default dialog handling; where a message needs an answer of its own, the
// procedure puts it in DWL_MSGRESULT (SetWindowLongPtrW). The procedure's own answer is the
// result for WM_INITDIALOG, the WM_CTLCOLOR* messages (a brush) and private messages
// (WM_USER and above) unless it changed DWL_MSGRESULT while handling them.
//
// Template positions and sizes are dialog units, turned into pixels with the dialog font:
// x * average character width / 4 and y * character height / 8.
#pragma once
#include "ce/messages.h"
#include "ce/resources.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The dialog window class: the class of every dialog whose template names none, and the
// extra window bytes a class of one's own must reserve to hold the DWL_ values.
#define WC_DIALOG u"Dialog"
#define DLGWINDOWEXTRA 12

#define WS_EX_CONTROLPARENT 0x00010000L
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137

// What a control answers to WM_GETDLGCODE (lParam: the MSG about to be handled, or null):
// the keys it keeps for itself and what kind of control it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Modal: creates the dialog (WM_INITDIALOG gets `param`), disables the owner's top-level
// window, shows the dialog and runs its messages until EndDialog; then re-enables and
// re-activates the owner, destroys the dialog and answers the value given to EndDialog.
// -1 when the dialog cannot be made. A WM_QUIT taken meanwhile ends the dialog (answer 0)
// and is posted again for the caller's loop.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param);
// The same with the template found by number (MAKEINTRESOURCEW) in the instance's resources.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
// Modeless: answers the dialog once WM_INITDIALOG has run; it shows when its template says
// WS_VISIBLE. A WS_CHILD template makes a child dialog of `parent` (pages inside a dialog).
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM param);
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param);
// Ends a modal dialog with `result` once its procedure returns; a modeless dialog is only
// hidden, for its creator to destroy.
BOOL EndDialog(HWND dialog, INT_PTR result);
// The default handling of a dialog's messages, for classes of one's own.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Controls by identifier: GetDlgItem looks at the dialog's direct children.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxChars);
// Writes the number in decimal, with a minus sign when `isSigned` and it is negative.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Reads a decimal number (spaces around it allowed, a minus sign when `isSigned`); text that
// is no number or does not fit answers 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
// Checks `check` and unchecks every other control from `first` to `last` (BM_SETCHECK).
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// Converts a rectangle from the dialog's units to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// Keyboard handling for a dialog and the windows inside it, for message loops of one's
// own: Tab and Shift+Tab move among the WS_TABSTOP controls (child dialogs included), the
// arrows within a WS_GROUP, Enter sends WM_COMMAND with the focused push button's id or
// the default push button's (else IDOK) and notification 0, Escape sends IDCANCEL.
// Controls keep the keys they claim in WM_GETDLGCODE. Answers whether the message was
// the dialog's; a message that was not is left to TranslateMessage and DispatchMessageW.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
// The next (or, with `previous`, the one before) control of the Tab order or of the group.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

namespace ce {
// Dialogs of the layer's own, made from a template built in memory rather than read from
// resources (message boxes, file dialogs); otherwise as the calls above.
HWND CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent,
                              DLGPROC procedure, LPARAM param);
INT_PTR DialogBoxFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner,
                              DLGPROC procedure, LPARAM param);
}  // namespace ce

// What the dialog manager keeps for each dialog beside its window: the dialog font and its
// units, and how a modal run stands. The dialog procedure and the DWL_ values live in the
// window's extra bytes; this table holds what programs must not reach.
#pragma once
#include <memory>
#include <mutex>

#include "ce/dialogs.h"
#include "ce/gdi.h"
#include "ce/windows.h"

namespace ce::dialogs {

struct Dialog {
  HFONT font = nullptr;  // shared by every dialog with the same font; never deleted
  SIZE units{4, 8};      // average character width and height of the font, in pixels
  HWND focus = nullptr;  // the control that had the focus last, given back when the dialog gets it
  // The default push button the dialog was made with, once the keyboard has moved the
  // default border (which follows a focused push button) for the first time.
  bool ownDefaultKnown = false;
  HWND ownDefault = nullptr;
  // Guarded by the table's lock, as EndDialog may come from any thread.
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // the owner a modal run disabled, until it enables it again
};

// The table of dialogs. Registered when the dialog window is made, dropped at WM_NCDESTROY.
std::mutex& TableLock();
std::shared_ptr<Dialog> Find(HWND dialog);  // null for a window that is no dialog
void Add(HWND dialog, std::shared_ptr<Dialog> state);
void Remove(HWND dialog);

// The dialog's background brush (a stock-lifetime brush) and the colours of its text.
HBRUSH BackgroundBrush();
// The default answer to a WM_CTLCOLOR* message: the DC's colours and a brush for the control.
HBRUSH DefaultControlColours(UINT message, HDC dc);

// Enables the owner a modal run disabled, if it still is; answers it.
HWND EnableOwner(Dialog& dialog);

// A pop-up dialog belongs to the top-level window of the window it is given.
HWND TopLevelOf(HWND window);

// Makes the dialog's window and its controls, sends WM_SETFONT and WM_INITDIALOG, and sets
// the first focus. `modal` leaves WS_VISIBLE to the modal run.
HWND Create(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC procedure,
            LPARAM param, bool modal);
// Reads a template handed over by pointer: a resource is bounded by its extent, a template
// built in the caller's memory is read as far as its fields go.
bool ReadTemplate(LPCDLGTEMPLATEW data, DialogTemplate* result);
// The template of a numbered RT_DIALOG resource.
LPCDLGTEMPLATEW FindTemplate(HINSTANCE instance, LPCWSTR name);

}  // namespace ce::dialogs

// The dialog window class and its procedure: every message goes to the dialog procedure
// first; what it leaves gets the default dialog handling (background and control colours,
// the close box as IDCANCEL, the focus passed on to a control).
#include "controls/look.h"
#include "dialogs/dialog.h"
#include "messages/system_classes.h"

namespace ce::dialogs {
namespace {

// Messages whose answer is the procedure's own rather than DWL_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

LRESULT DefaultHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      RECT client;
      if (!GetClientRect(dialog, &client)) return 0;
      FillRect(dc, &client, brush ? brush : BackgroundBrush());
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(DefaultControlColours(message, reinterpret_cast<HDC>(wParam)));
    case WM_CLOSE:
      // The close box acts as the cancel button.
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_SETFOCUS:
      if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
      return 0;
    case WM_NCDESTROY:
      Remove(dialog);
      return DefWindowProcW(dialog, message, wParam, lParam);
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

HBRUSH BackgroundBrush() { return controls::look::Brush(controls::look::kFace); }

HBRUSH DefaultControlColours(UINT message, HDC dc) {
  // Edits and lists are white; everything else stands on the dialog's face.
  const bool white = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const COLORREF background = white ? controls::look::kWindow : controls::look::kFace;
  SetTextColor(dc, controls::look::kText);
  SetBkColor(dc, background);
  return controls::look::Brush(background);
}

}  // namespace ce::dialogs

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A class of one's own without the extra bytes has no dialog procedure: 0 reads as none.
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWL_DLGPROC));
  if (procedure) {
    const LONG_PTR before = GetWindowLongPtrW(dialog, DWL_MSGRESULT);
    const INT_PTR answer = procedure(dialog, message, wParam, lParam);
    if (answer) {
      if (ce::dialogs::AnswersDirectly(message)) return answer;
      const LONG_PTR result = GetWindowLongPtrW(dialog, DWL_MSGRESULT);
      // A private message answers what the procedure returned unless it set a result.
      if (message >= WM_USER && result == before) return answer;
      return result;
    }
    if (!IsWindow(dialog)) return 0;
  }
  return ce::dialogs::DefaultHandling(dialog, message, wParam, lParam);
}

void ce::controls::RegisterDialogClass() {
  WNDCLASSW dialogClass{};
  dialogClass.lpfnWndProc = DefDlgProcW;
  dialogClass.cbWndExtra = DLGWINDOWEXTRA;
  dialogClass.lpszClassName = WC_DIALOG;
  RegisterClassW(&dialogClass);
}

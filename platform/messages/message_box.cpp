// Message boxes until the dialogs exist: each box is logged and answered at once, yes for
// a yes/no question and OK otherwise.
#include "ce/events.h"
#include "ce/messages.h"

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  ce::LogEventFields({u"messagebox", caption ? caption : u"", text ? text : u""});
  constexpr UINT kButtons = 0x0F;
  switch (type & kButtons) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

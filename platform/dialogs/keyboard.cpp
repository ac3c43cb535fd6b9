// The dialog keyboard: Tab order, groups moved through with the arrows, Enter and Escape as
// commands. Each key is first offered to the control with the focus, which keeps the keys
// it names in its answer to WM_GETDLGCODE.
#include <algorithm>
#include <iterator>
#include <vector>

#include "ce/controls.h"
#include "dialogs/dialog.h"
#include "messages/window.h"

namespace ce::dialogs {
namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

bool Usable(HWND window) {
  const DWORD style = StyleOf(window);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Whether `window` is `ancestor` or lies inside it.
bool IsWithin(HWND window, HWND ancestor) {
  for (; window; window = (StyleOf(window) & WS_CHILD) ? GetParent(window) : nullptr)
    if (window == ancestor) return true;
  return false;
}

bool IsTabStop(HWND window) { return (StyleOf(window) & WS_TABSTOP) != 0; }

// Every usable window inside `parent`, depth first: the controls of child dialogs (pages)
// follow the window that holds them.
void CollectUsable(HWND parent, std::vector<HWND>& out) {
  for (HWND child : messages::ChildWindows(parent)) {
    if (!Usable(child)) continue;
    out.push_back(child);
    CollectUsable(child, out);
  }
}

// Where `from` or the nearest window holding it stands in `order`; order.end() when none does.
std::vector<HWND>::const_iterator Holder(const std::vector<HWND>& order, HWND from) {
  auto at = order.end();
  for (HWND w = from; w && at == order.end(); w = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr)
    at = std::find(order.begin(), order.end(), w);
  return at;
}

// The next (or previous) entry, round, after `from` or the nearest window holding it; the
// first (or last) when none of them is listed.
HWND Step(const std::vector<HWND>& order, HWND from, bool previous) {
  if (order.empty()) return nullptr;
  const auto at = Holder(order, from);
  if (at == order.end()) return previous ? order.back() : order.front();
  const size_t index = static_cast<size_t>(at - order.begin()), count = order.size();
  return order[previous ? (index + count - 1) % count : (index + 1) % count];
}

LRESULT DialogCode(HWND control, const MSG* msg) {
  return SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

// The first usable control inside `parent` that says it is the default push button.
HWND FindDefaultButton(HWND parent) {
  for (HWND child : messages::ChildWindows(parent)) {
    if (!Usable(child)) continue;
    if (DialogCode(child, nullptr) & DLGC_DEFPUSHBUTTON) return child;
    if (HWND inside = FindDefaultButton(child)) return inside;
  }
  return nullptr;
}

// The default push button's border follows the focus: a focused push button is the
// default, and when the focus moves to any other control the dialog's own default is again.
void FollowFocus(HWND dialog, HWND focus) {
  const auto state = Find(dialog);
  if (!state) return;
  const HWND current = FindDefaultButton(dialog);
  if (!state->ownDefaultKnown) {
    state->ownDefault = current;
    state->ownDefaultKnown = true;
  }
  const bool push = (DialogCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  const HWND wanted = push ? focus : state->ownDefault;
  if (wanted == current) return;
  if (current) SendMessageW(current, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (wanted && IsWindow(wanted)) SendMessageW(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void TabTo(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
  FollowFocus(dialog, control);
  // An edit reached by the keyboard has its whole text selected, ready to be typed over.
  if (DialogCode(control, nullptr) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

void ArrowTo(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
  FollowFocus(dialog, control);
  // Moving onto an automatic radio button chooses it.
  const bool radio = (DialogCode(control, nullptr) & DLGC_RADIOBUTTON) != 0;
  if (radio && (StyleOf(control) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
      SendMessageW(control, BM_GETCHECK, 0, 0) != BST_CHECKED)
    SendMessageW(control, BM_CLICK, 0, 0);
}

// Sends the command of a button; a control of that id that is disabled does nothing.
void Command(HWND dialog, int id, HWND control) {
  if (!control) control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the default push button, else IDOK.
void Enter(HWND dialog, HWND focus, LRESULT focusCode) {
  HWND button = (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focus : FindDefaultButton(dialog);
  if (button)
    Command(dialog, GetDlgCtrlID(button), button);
  else
    Command(dialog, IDOK, nullptr);
}

bool IsArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// Handles a key going down in the dialog; answers whether it was a dialog key.
bool DialogKey(HWND dialog, const MSG& msg) {
  const LRESULT code = DialogCode(msg.hwnd, &msg);
  if (code & DLGC_WANTALLKEYS) return false;
  const WPARAM key = msg.wParam;
  if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
    TabTo(dialog, GetNextDlgTabItem(dialog, msg.hwnd, (GetKeyState(VK_SHIFT) & 0x8000) != 0));
    return true;
  }
  if (IsArrow(key) && !(code & DLGC_WANTARROWS)) {
    if (msg.hwnd != dialog) ArrowTo(dialog, GetNextDlgGroupItem(dialog, msg.hwnd, key == VK_LEFT || key == VK_UP));
    return true;
  }
  if (key == VK_RETURN) {
    Enter(dialog, msg.hwnd, code);
    return true;
  }
  if (key == VK_ESCAPE) {
    Command(dialog, IDCANCEL, nullptr);
    return true;
  }
  return false;
}

// The characters of Tab, Enter and Escape belong to the keys the dialog took, unless the
// control keeps those keys.
bool SwallowsCharacter(const MSG& msg) {
  const WPARAM c = msg.wParam;
  if (c != u'\t' && c != u'\r' && c != u'\x1b') return false;
  const LRESULT code = DialogCode(msg.hwnd, &msg);
  if (code & DLGC_WANTALLKEYS) return false;
  return c != u'\t' || !(code & DLGC_WANTTAB);
}

}  // namespace
}  // namespace ce::dialogs

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  using namespace ce::dialogs;
  if (!msg || !msg->hwnd || !IsWindow(dialog) || !IsWithin(msg->hwnd, dialog)) return FALSE;
  if (msg->message == WM_KEYDOWN && DialogKey(dialog, *msg)) return TRUE;
  if (msg->message == WM_CHAR && SwallowsCharacter(*msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  using namespace ce::dialogs;
  std::vector<HWND> windows, order;
  CollectUsable(dialog, windows);
  std::copy_if(windows.begin(), windows.end(), std::back_inserter(order), IsTabStop);
  // A control that is no tab stop itself (a radio button reached by the arrows) counts from
  // its own place, so Tab leaves its group forwards and Shift+Tab backwards.
  if (const auto at = std::find(windows.begin(), windows.end(), control);
      at != windows.end() && Holder(order, control) == order.end()) {
    const size_t count = windows.size(), index = static_cast<size_t>(at - windows.begin());
    for (size_t step = 1; step < count; ++step) {
      HWND next = windows[previous ? (index + count - step) % count : (index + step) % count];
      if (IsTabStop(next)) return next;
    }
    return nullptr;
  }
  return Step(order, control, previous != FALSE);
}

// A group runs from a WS_GROUP control (or the first sibling) to the next WS_GROUP one.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  using namespace ce::dialogs;
  if (!IsWindow(dialog) || !control || !IsWithin(control, dialog) || control == dialog) return nullptr;
  const std::vector<HWND> siblings = ce::messages::ChildWindows(GetParent(control));
  std::vector<HWND> group;
  bool found = false;
  for (size_t i = 0; i < siblings.size(); ++i) {
    const HWND sibling = siblings[i];
    if (i > 0 && (StyleOf(sibling) & WS_GROUP)) {
      if (found) break;
      group.clear();
    }
    if (sibling == control) found = true;
    if (sibling == control || Usable(sibling)) group.push_back(sibling);
  }
  if (!found) return nullptr;
  HWND next = Step(group, control, previous != FALSE);
  return next == control ? nullptr : next;
}

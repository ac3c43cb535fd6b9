// Reaching a dialog's controls by identifier: their text, numbers and radio groups.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ce/controls.h"
#include "dialogs/dialog.h"
#include "messages/window.h"

namespace ce::dialogs {
namespace {

// A control's text longer than this holds no number anyone typed.
constexpr int kMaxNumberText = 64;

// Reads a decimal number with optional spaces around it and, when signed, a minus sign.
bool ParseNumber(std::u16string_view text, bool isSigned, int64_t& value) {
  size_t at = 0;
  auto skipSpaces = [&] {
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  };
  skipSpaces();
  const bool negative = isSigned && at < text.size() && text[at] == u'-';
  if (negative) ++at;
  const size_t digits = at;
  // The bound depends on the sign so that the full 32-bit range fits: 2147483648 is allowed only
  // after a minus sign, 2147483647 when signed without one, and 4294967295 when unsigned. Checking
  // after every digit keeps value below ten times the limit, so the 64-bit sum cannot overflow.
  const int64_t limit = isSigned ? (negative ? int64_t{INT32_MAX} + 1 : INT32_MAX) : UINT32_MAX;
  value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > limit) return false;
  }
  // Text with no digits, such as "", "  " or "-", is not a number.
  if (at == digits) return false;
  skipSpaces();
  // Anything after the trailing spaces, as in "12a" or "1 2", rejects the whole text.
  if (at != text.size()) return false;
  if (negative) value = -value;
  return true;
}

}  // namespace
}  // namespace ce::dialogs

HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // When several controls share an identifier, the first one ChildWindows lists wins.
  for (HWND child : ce::messages::ChildWindows(dialog))
    if (GetWindowLongPtrW(child, GWLP_ID) == id) return child;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrW(control, GWLP_ID)); }

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxChars) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) {
    // The caller's buffer is emptied even when no control has the identifier.
    if (text && maxChars > 0) text[0] = u'\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, text, maxChars));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  const bool negative = isSigned && static_cast<int32_t>(value) < 0;
  // The magnitude is taken in unsigned arithmetic, so 0x80000000 with isSigned gives 2147483648
  // without a signed overflow.
  const uint32_t magnitude = negative ? 0u - value : value;
  std::u16string text;
  // Digits come out least significant first and are inserted at the front; the loop runs at least
  // once, so 0 gives "0".
  for (uint32_t rest = magnitude;; rest /= 10) {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + rest % 10));
    if (rest < 10) break;
  }
  if (negative) text.insert(text.begin(), u'-');
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  const int length = GetWindowTextLengthW(control);
  // An empty or over-long text fails before it is read, leaving translated FALSE.
  if (length <= 0 || length > ce::dialogs::kMaxNumberText) return 0;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  // The string is cut to the characters actually copied, and a negative count is treated as none.
  text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(control, text.data(), length + 1))));
  int64_t value;
  if (!ce::dialogs::ParseNumber(text, isSigned != FALSE, value)) return 0;
  if (translated) *translated = TRUE;
  // A negative signed value keeps its bits, so -5 comes back as 4294967291.
  return static_cast<UINT>(value);
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND child : ce::messages::ChildWindows(dialog)) {
    const LONG_PTR id = GetWindowLongPtrW(child, GWLP_ID);
    // Every child in the inclusive range gets a check state, whatever its class; a check outside
    // the range unchecks them all.
    if (id < first || id > last) continue;
    SendMessageW(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

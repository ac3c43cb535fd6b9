// Making a dialog from its template: the dialog font and its units, the dialog window where
// the template and its owner place it, one control per item, then WM_INITDIALOG and the
// first focus.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "dialogs/dialog.h"

namespace ce::dialogs {
namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

struct DialogFont {
  HFONT font = nullptr;
  SIZE units{4, 8};
};

// value * numerator / denominator, rounded half away from zero.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// The average width is that of the 52 Latin letters, as dialog units have always been
// measured; the height is the font's line height.
SIZE BaseUnits(HFONT font) {
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE units{4, 8};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics;
  SIZE extent;
  if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, kLetters, 52, &extent) && metrics.tmHeight > 0)
    units = {std::max<LONG>(1, (extent.cx / 26 + 1) / 2), metrics.tmHeight};
  SelectObject(dc, old);
  DeleteDC(dc);
  return units;
}

// Dialog fonts are made once per point size and face and kept for the process, so the
// controls of a dialog never hold a font that went away.
DialogFont FontFor(const DialogTemplate& dialogTemplate) {
  static auto* lock = new std::mutex;
  static auto* fonts = new std::map<std::pair<WORD, std::u16string>, DialogFont>;
  const bool own = (dialogTemplate.style & DS_SETFONT) != 0;
  const auto key = own ? std::make_pair(dialogTemplate.pointSize, dialogTemplate.faceName)
                       : std::make_pair(WORD{0}, std::u16string());
  std::lock_guard guard(*lock);
  if (auto found = fonts->find(key); found != fonts->end()) return found->second;
  DialogFont made;
  if (own) {
    LOGFONTW font{};
    font.lfHeight = -Scale(key.first, kPixelsPerInch, kPointsPerInch);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    key.second.copy(font.lfFaceName, LF_FACESIZE - 1);
    made.font = CreateFontIndirectW(&font);
  }
  if (!made.font) made.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  made.units = BaseUnits(made.font);
  (*fonts)[key] = made;
  return made;
}

RECT ToPixels(SIZE units, LONG x, LONG y, LONG cx, LONG cy) {
  const LONG left = Scale(x, units.cx, 4), top = Scale(y, units.cy, 8);
  return {left, top, left + Scale(cx, units.cx, 4), top + Scale(cy, units.cy, 8)};
}

// Where the dialog window goes, in screen coordinates for a pop-up and in the parent's
// client coordinates for a child. The template places the client area's size; a pop-up is
// placed from its owner's client area (DS_ABSALIGN: from the screen's corner) or centred
// (DS_CENTER), and kept on the screen where it fits.
RECT Placement(const DialogTemplate& dialogTemplate, SIZE units, DWORD style, DWORD exStyle, HWND parent) {
  RECT r = ToPixels(units, dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
  const POINT corner{r.left, r.top};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  POINT at = corner;
  if (!(style & WS_CHILD)) {
    const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (dialogTemplate.style & DS_CENTER) {
      at = {(screenWidth - width) / 2, (screenHeight - height) / 2};
    } else if (parent && !(dialogTemplate.style & DS_ABSALIGN)) {
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      at = {origin.x + corner.x, origin.y + corner.y};
    }
    if (width <= screenWidth) at.x = std::clamp<LONG>(at.x, 0, screenWidth - width);
    if (height <= screenHeight) at.y = std::clamp<LONG>(at.y, 0, screenHeight - height);
  }
  return {at.x, at.y, at.x + width, at.y + height};
}

// A name or number of an item's text: a number (a picture's resource) is passed on as the
// platform passes it, 0xFFFF followed by the number.
std::u16string ItemText(const NameOrNumber& text) {
  if (!text.number) return text.name;
  return std::u16string{u'\xFFFF', static_cast<char16_t>(text.number)};
}

std::u16string ItemClass(const NameOrNumber& windowClass) {
  return windowClass.number ? PredefinedClassName(windowClass.number) : windowClass.name;
}

bool CreateControls(HWND dialog, const DialogTemplate& dialogTemplate, HINSTANCE instance, const Dialog& state) {
  for (const DialogItemTemplate& item : dialogTemplate.items) {
    const RECT r = ToPixels(state.units, item.x, item.y, item.cx, item.cy);
    const std::u16string className = ItemClass(item.windowClass);
    const std::u16string text = ItemText(item.text);
    auto* data = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
    HWND control = CreateWindowExW(item.exStyle, className.c_str(), text.c_str(), item.style | WS_CHILD, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, data);
    if (!control) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  return true;
}

}  // namespace

HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

HWND Create(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent, DLGPROC procedure,
            LPARAM param, bool modal) {
  auto state = std::make_shared<Dialog>();
  const DialogFont font = FontFor(dialogTemplate);
  state->font = font.font;
  state->units = font.units;
  state->modal = modal;

  DWORD style = dialogTemplate.style;
  // A modal frame without a border of its own gets the layer's one-pixel frame.
  if ((style & DS_MODALFRAME) && !(style & (WS_BORDER | WS_DLGFRAME))) style |= WS_DLGFRAME;
  const DWORD exStyle = dialogTemplate.exStyle | ((style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  if (!(style & WS_CHILD)) parent = TopLevelOf(parent);
  const RECT r = Placement(dialogTemplate, state->units, style, exStyle, parent);
  const std::u16string className =
      dialogTemplate.windowClass.name.empty() ? std::u16string(WC_DIALOG) : dialogTemplate.windowClass.name;
  HWND dialog = CreateWindowExW(exStyle, className.c_str(), dialogTemplate.caption.c_str(),
                                style & ~static_cast<DWORD>(WS_VISIBLE), r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  Add(dialog, state);
  SetWindowLongPtrW(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  if (!CreateControls(dialog, dialogTemplate, instance, *state)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  const LRESULT focusFirst =
      SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(GetNextDlgTabItem(dialog, nullptr, FALSE)), param);
  if (!IsWindow(dialog)) return nullptr;
  if (focusFirst) {
    if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) SetFocus(first);
  }
  if (!modal && (dialogTemplate.style & WS_VISIBLE)) ShowWindow(dialog, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  return dialog;
}

bool ReadTemplate(LPCDLGTEMPLATEW data, DialogTemplate* result) {
  if (!data) return false;
  const size_t extent = ResourceExtent(data);
  return ParseDialogTemplate(data, extent ? extent : SIZE_MAX, result);
}

LPCDLGTEMPLATEW FindTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
  HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
  return loaded ? static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)) : nullptr;
}

}  // namespace ce::dialogs

HWND ce::CreateDialogFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND parent,
                                  DLGPROC procedure, LPARAM param) {
  return ce::dialogs::Create(dialogTemplate, instance, parent, procedure, param, false);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM param) {
  ce::DialogTemplate parsed;
  if (!ce::dialogs::ReadTemplate(dialogTemplate, &parsed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ce::CreateDialogFromTemplate(parsed, instance, parent, procedure, param);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  LPCDLGTEMPLATEW found = ce::dialogs::FindTemplate(instance, templateName);
  return found ? CreateDialogIndirectParamW(instance, found, parent, procedure, param) : nullptr;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  auto state = ce::dialogs::Find(dialog);
  if (!state || !rect) {
    SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  using ce::dialogs::Scale;
  *rect = {Scale(rect->left, state->units.cx, 4), Scale(rect->top, state->units.cy, 8),
           Scale(rect->right, state->units.cx, 4), Scale(rect->bottom, state->units.cy, 8)};
  return TRUE;
}

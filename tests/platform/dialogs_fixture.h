// Dialog templates built in memory for the dialog tests, a push button for the layer's builds
// that have none yet, and the setup every dialog test suite shares.
#pragma once
#include <stdlib.h>

#include <string>
#include <vector>

#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/windows.h"

namespace dialogs_test {

struct Item {
  std::u16string className;  // "BUTTON" and the other predefined names are written as numbers
  std::u16string text;
  WORD id;
  DWORD style;
  SHORT x, y, cx, cy;
};

// A DLGTEMPLATE with DS_SETFONT and the items after it, laid out as resources hold it.
inline std::vector<BYTE> Template(DWORD style, SHORT x, SHORT y, SHORT cx, SHORT cy, const std::u16string& caption,
                                  const std::vector<Item>& items, DWORD exStyle = 0) {
  std::vector<BYTE> out;
  auto put = [&](const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  auto word = [&](WORD w) { put(&w, sizeof w); };
  auto text = [&](const std::u16string& s) {
    put(s.c_str(), (s.size() + 1) * sizeof(char16_t));
  };
  const DLGTEMPLATE head{static_cast<DWORD>(style | DS_SETFONT), exStyle, static_cast<WORD>(items.size()), x, y, cx, cy};
  put(&head, sizeof head);
  word(0);  // no menu
  word(0);  // the dialog class
  text(caption);
  word(9);
  text(u"ＭＳ Ｐゴシック");
  for (const Item& item : items) {
    out.resize((out.size() + 3) / 4 * 4);
    const DLGITEMTEMPLATE itemHead{item.style, 0, item.x, item.y, item.cx, item.cy, item.id};
    put(&itemHead, sizeof itemHead);
    if (item.className == u"BUTTON") {
      word(0xFFFF);
      word(CE_DLG_CLASS_BUTTON);
    } else {
      text(item.className);
    }
    text(item.text);
    word(0);  // no creation data
  }
  return out;
}

inline LPCDLGTEMPLATEW AsTemplate(const std::vector<BYTE>& bytes) {
  return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

// A push, default push or radio button as far as the dialog manager sees one, used only
// while the layer has no BUTTON class of its own: a tap or BM_CLICK sends BN_CLICKED.
inline LRESULT StandInButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD kind = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
  switch (message) {
    case WM_GETDLGCODE:
      if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONUP:
    case BM_CLICK:
      if (kind == BS_AUTORADIOBUTTON) SetWindowLongPtrW(window, GWLP_USERDATA, BST_CHECKED);
      SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), BN_CLICKED),
                   reinterpret_cast<LPARAM>(window));
      return 0;
    case BM_SETCHECK:
      SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_GETCHECK:
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Makes the layer register its classes, then stands in for BUTTON if it is still missing.
inline void EnsureButtonClass() {
  DestroyWindow(CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  WNDCLASSW button{};
  button.lpfnWndProc = StandInButton;
  button.lpszClassName = WC_BUTTON;
  RegisterClassW(&button);  // fails harmlessly when the layer has its own
}

// Sets up a headless screen and runs message boxes for real unless a test asks otherwise.
inline const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"),
                              unsetenv("CE_MESSAGEBOX"), true);

// Readies a test suite: the headless screen, the suite's own window class `className` run by
// `procedure`, and a BUTTON class. Answers whether the class was registered.
inline bool SetUpSuite(const char16_t* className, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = className;
  const bool registered = headless && RegisterClassW(&windowClass) != 0;
  EnsureButtonClass();
  return registered;
}

}  // namespace dialogs_test

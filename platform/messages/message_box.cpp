// Message boxes: a modal dialog of the layer's own with the caption, an icon, the text and
// one to three buttons, sized to its text. Every box is logged before it shows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/events.h"
#include "ce/windows.h"
#include "controls/look.h"
#include "core/environment.h"

namespace ce::messages {
namespace {

namespace look = ce::controls::look;

// The low four bits of the type choose the button set and the next four the icon. ButtonsOf and
// IconOf mask with these before switching, so other bits such as MB_TOPMOST never change the
// choice.
constexpr UINT kButtonKinds = 0x0F;
constexpr UINT kIconKinds = 0xF0;
constexpr int kMargin = 8;
constexpr int kIconSide = 32;
constexpr int kButtonHeight = 22;
constexpr int kButtonMinWidth = 56;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 6;
constexpr int kMaxBoxWidth = 232;  // a box fits the handheld's 240-pixel screen
// The floor for the text width, so a narrow screen still leaves the text some room beside the icon
// and margins.
constexpr int kMinTextWidth = 60;

struct Button {
  int id;
  const char16_t* label;
};

// State one box shares with its dialog procedure. MessageBoxW keeps it on its own stack and passes
// its address as the init parameter, so it lasts as long as the modal dialog. LayOut fills
// textArea and iconAt, and Paint reads them.
struct Box {
  std::u16string text;
  UINT type = MB_OK;
  std::vector<Button> buttons;
  RECT textArea{};  // client coordinates, laid out when the box starts
  POINT iconAt{};
};

// Button values that match no case fall to the default, a single OK button, so the list is never
// empty. AnswerFor and MessageBoxW rely on this when they read front().
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & kButtonKinds) {
    case MB_OKCANCEL:
      return {{IDOK, u"OK"}, {IDCANCEL, u"キャンセル"}};
    case MB_YESNOCANCEL:
      return {{IDYES, u"はい"}, {IDNO, u"いいえ"}, {IDCANCEL, u"キャンセル"}};
    case MB_YESNO:
      return {{IDYES, u"はい"}, {IDNO, u"いいえ"}};
    default:
      return {{IDOK, u"OK"}};
  }
}

bool Has(const Box& box, int id) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [&](const Button& b) { return b.id == id; });
}

// What a command means: a button's own id; IDCANCEL (Escape, the close box) is the cancel
// button, else "no", else OK; IDOK (Enter without a focused button) is the first button.
int AnswerFor(const Box& box, int id) {
  // Example: a Yes/No box given IDCANCEL (Escape) has no cancel button, so it answers IDNO, and an
  // OK-only box answers IDOK. Any other unknown id gives 0, which BoxProcedure leaves unhandled.
  if (Has(box, id)) return id;
  if (id == IDCANCEL) return Has(box, IDNO) ? IDNO : IDOK;
  if (id == IDOK) return box.buttons.front().id;
  return 0;
}

// The comparison is exact and case-sensitive. A missing setting, or any other value, shows the
// box.
bool AnswersAtOnce() {
  const char* setting = Setting("CE_MESSAGEBOX");
  return setting && std::strcmp(setting, "auto") == 0;
}

// The icons: simple symbols on a disc (stop, question, information) or a triangle (warning).
enum class Icon { kNone, kStop, kQuestion, kWarning, kInformation };

Icon IconOf(UINT type) {
  switch (type & kIconKinds) {
    case MB_ICONHAND:
      return Icon::kStop;
    case MB_ICONQUESTION:
      return Icon::kQuestion;
    case MB_ICONEXCLAMATION:
      return Icon::kWarning;
    case MB_ICONINFORMATION:
      return Icon::kInformation;
    default:
      return Icon::kNone;
  }
}

// Each of the 32 rows spans the circle's chord at the row's centre. Row 0 has dy = 0.5 - 16 =
// -15.5, so half = round(sqrt(256 - 240.25)) = 4, an 8-pixel span. Row 15 has dy = -0.5, so half =
// 16, the full width.
void FillDisc(HDC dc, POINT at, COLORREF colour) {
  const double radius = kIconSide / 2.0;
  for (int row = 0; row < kIconSide; ++row) {
    const double dy = row + 0.5 - radius;
    const LONG half = std::lround(std::sqrt(radius * radius - dy * dy));
    look::Fill(dc, {at.x + kIconSide / 2 - half, at.y + row, at.x + kIconSide / 2 + half, at.y + row + 1}, colour);
  }
}

void FillTriangle(HDC dc, POINT at, COLORREF colour) {
  for (int row = 0; row < kIconSide; ++row) {
    // The half-width grows linearly and is rounded up. Row 0 gives 30 / 31 = 0 (an empty apex),
    // row 1 gives (16 + 30) / 31 = 1, and row 31 gives (496 + 30) / 31 = 16, so the base spans all
    // 32 pixels.
    const LONG half = (row * (kIconSide / 2) + kIconSide - 2) / (kIconSide - 1);
    look::Fill(dc, {at.x + kIconSide / 2 - half, at.y + row, at.x + kIconSide / 2 + half, at.y + row + 1}, colour);
  }
}

void DrawSymbol(HDC dc, RECT area, const char16_t* symbol, COLORREF colour) {
  // Built once, on the first call, and kept in this static for later calls. The negative height
  // asks for a 22-pixel character height rather than a cell height.
  static const HFONT font = [] {
    LOGFONTW logFont{};
    logFont.lfHeight = -22;
    logFont.lfWeight = FW_BOLD;
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    return CreateFontIndirectW(&logFont);
  }();
  // The previous font is restored afterwards, so the DC from Paint keeps its own selection for the
  // text drawn next.
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, symbol, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

void DrawBoxIcon(HDC dc, Icon icon, POINT at) {
  constexpr COLORREF kRed = RGB(204, 0, 0), kBlue = RGB(0, 64, 192), kYellow = RGB(255, 204, 0);
  constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
  const RECT area{at.x, at.y, at.x + kIconSide, at.y + kIconSide};
  switch (icon) {
    case Icon::kStop:
      FillDisc(dc, at, kRed);
      return DrawSymbol(dc, area, u"×", kWhite);
    case Icon::kQuestion:
      FillDisc(dc, at, kBlue);
      return DrawSymbol(dc, area, u"?", kWhite);
    case Icon::kInformation:
      FillDisc(dc, at, kBlue);
      return DrawSymbol(dc, area, u"i", kWhite);
    case Icon::kWarning:
      FillTriangle(dc, at, kYellow);
      // The glyph's rectangle starts 6 pixels lower, so the mark sits in the triangle's wider
      // lower part rather than near the apex.
      return DrawSymbol(dc, {area.left, area.top + 6, area.right, area.bottom}, u"!", kBlack);
    case Icon::kNone:
      return;
  }
}

int TextWidth(HDC dc, const char16_t* text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
  return size.cx;
}

// Sizes the box to its text and buttons, centres it on the screen and makes the buttons,
// the first one the default. False when a button cannot be made.
bool LayOut(HWND dialog, Box& box) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  const bool hasIcon = IconOf(box.type) != Icon::kNone;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int textLeft = kMargin + (hasIcon ? kIconSide + kMargin : 0);
  // Example: a 240-pixel screen with an icon gives textLeft = 8 + 32 + 8 = 48, and then min(232,
  // 232) - 48 - 8 = 176 pixels for wrapping. Without an icon the limit is 232 - 8 - 8 = 216.
  const int maxTextWidth = std::max(kMinTextWidth, std::min(screenWidth - 8, kMaxBoxWidth) - textLeft - kMargin);

  RECT text{0, 0, maxTextWidth, 0};
  int buttonWidth = kButtonMinWidth;
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, font);
  // DT_CALCRECT only measures. It wraps at the width limit and sets text.bottom, and possibly
  // text.right, to the wrapped size. Nothing is drawn.
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  for (const Button& button : box.buttons) buttonWidth = std::max(buttonWidth, TextWidth(dc, button.label) + kButtonPadding);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);

  const int count = static_cast<int>(box.buttons.size());
  // All buttons share the widest label's width. Example: three 56-pixel buttons need 3 * 56 + 2 *
  // 6 = 180 pixels.
  const int buttonsWidth = count * buttonWidth + (count - 1) * kButtonGap;
  const int textHeight = text.bottom - text.top, textWidth = text.right - text.left;
  const int bodyHeight = std::max(textHeight, hasIcon ? kIconSide : 0);
  const int clientWidth = std::max(textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin);
  const int clientHeight = 3 * kMargin + bodyHeight + kButtonHeight;
  // Text and icon are both centred within the body height. Example: a 12-pixel line beside a
  // 32-pixel icon gives textTop = 8 + 10 = 18 and an icon top of 8.
  const int textTop = kMargin + (bodyHeight - textHeight) / 2;
  box.textArea = {textLeft, textTop, textLeft + textWidth, textTop + textHeight};
  box.iconAt = {kMargin, kMargin + (bodyHeight - kIconSide) / 2};

  RECT frame{0, 0, clientWidth, clientHeight};
  // The laid-out client size is grown to the full window size, so the caption and frame don't cut
  // into the text or buttons.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Clamped at 0, so a box larger than the screen starts at the top-left corner instead of
  // off-screen.
  SetWindowPos(dialog, nullptr, std::max(0, (screenWidth - width) / 2), std::max(0, (screenHeight - height) / 2), width,
               height, SWP_NOZORDER | SWP_NOACTIVATE);

  // The button row is centred. Each button's id becomes its control id, which comes back in
  // WM_COMMAND for AnswerFor.
  int x = (clientWidth - buttonsWidth) / 2;
  const int y = clientHeight - kMargin - kButtonHeight;
  for (const Button& button : box.buttons) {
    // The first button is found by address. It becomes the default push button.
    const DWORD kind = &button == &box.buttons.front() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    HWND control = CreateWindowExW(0, WC_BUTTON, button.label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, x, y,
                                   buttonWidth, kButtonHeight, dialog,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(button.id)), nullptr, nullptr);
    // Returning false makes BoxProcedure end the dialog with 0, which MessageBoxW returns.
    if (!control) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    x += buttonWidth + kButtonGap;
  }
  return true;
}

void Paint(HWND dialog, const Box& box) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  if (!dc) return;
  DrawBoxIcon(dc, IconOf(box.type), box.iconAt);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look::kText);
  RECT area = box.textArea;
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &area, DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(dialog, &paint);
}

INT_PTR BoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The null checks below cover any message that arrives before WM_INITDIALOG stores the Box
  // pointer.
  auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWL_USER, lParam);
      // Reads lParam directly, because `box` was fetched before the pointer was stored.
      if (!LayOut(dialog, *reinterpret_cast<Box*>(lParam))) {
        EndDialog(dialog, 0);
        return FALSE;
      }
      return TRUE;  // the focus goes to the first button
    case WM_PAINT:
      if (!box) return FALSE;
      Paint(dialog, *box);
      return TRUE;
    case WM_COMMAND: {
      // Only click notifications are answered. Ids that AnswerFor maps to 0 leave the dialog open.
      if (!box || HIWORD(wParam) != BN_CLICKED) return FALSE;
      const int answer = AnswerFor(*box, LOWORD(wParam));
      if (!answer) return FALSE;
      EndDialog(dialog, answer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace ce::messages

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  using namespace ce::messages;
  // Logging comes before the automatic-answer check, so boxes that never show still leave a
  // record. A null caption or text is logged as empty.
  ce::LogEventFields({u"messagebox", caption ? caption : u"", text ? text : u""});
  Box box;
  box.text = text ? text : u"";
  box.type = type;
  box.buttons = ButtonsOf(type);
  // Answers as if the default, first, button were pressed.
  if (AnswersAtOnce()) return box.buttons.front().id;

  ce::DialogTemplate dialog;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  // Of the type's remaining bits, only MB_TOPMOST affects the window itself.
  dialog.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  dialog.caption = caption ? caption : u"";
  dialog.pointSize = 9;
  dialog.faceName = u"ＭＳ Ｐゴシック";
  const INT_PTR answer = ce::DialogBoxFromTemplate(dialog, nullptr, owner, BoxProcedure, reinterpret_cast<LPARAM>(&box));
  // Any result not above zero, including the 0 from a failed layout, is returned as 0.
  return answer > 0 ? static_cast<int>(answer) : 0;
}

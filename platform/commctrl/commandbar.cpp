// The command bar: a strip of flat image buttons and separators along the top of its parent.
// A button looks pressed while the pen is down on it and sends WM_COMMAND when the pen lifts
// over it; checked buttons look pressed; disabled ones are drawn from a greyed copy of their
// image and take no input. Images come from bitmap strips whose top-left colour is transparent.
#include <algorithm>
#include <memory>
#include <vector>

#include "ce/commandbar.h"
#include "ce/resources.h"
#include "ce/windows.h"
#include "commctrl/classes.h"
#include "commctrl/control_state.h"
#include "controls/control.h"
#include "controls/look.h"

namespace ce::controls {
namespace {

namespace look = ce::controls::look;

// The image size used when CommandBar_AddBitmap gets 0 for cx or cy, and by CommandBar_Create for
// the bar's height before any strip is added; with 16 the bar starts 16 + 6 + 2 = 24 pixels high.
constexpr int kDefaultImageSize = 16;
// With 16-pixel images a button is 23 pixels wide; Paint centres the image in that width.
constexpr int kButtonExtraWidth = 7;   // a button is its image plus this much
// Buttons run from y 1 down to 1 + imageHeight + 6, so 23 for 16-pixel images.
constexpr int kButtonExtraHeight = 6;
constexpr int kBarExtraHeight = 8;     // the bar is its buttons' image height plus this much
// Layout places the first button at x 2; later buttons follow with no gap.
constexpr int kFirstButton = 2;        // the first button starts this far in
// The width of a separator whose iBitmap is 0 or negative; a positive iBitmap is taken as the
// separator's width in pixels.
constexpr int kDefaultSeparator = 6;
// AddButtons answers FALSE for a larger count and adds none of the buttons.
constexpr UINT kMostButtons = 4096;    // more in one TB_ADDBUTTONSW is refused

// One strip added by CommandBar_AddBitmap, prepared for transparent drawing: the mask is white
// where the strip is transparent, the two images black there.
struct Strip {
  // White where the strip's pixel equals its top-left colour and black elsewhere; DrawImage ANDs
  // it onto the bar so opaque pixels turn black while transparent ones keep the background.
  HBITMAP mask = nullptr;
  // The strip's colours at opaque pixels and black at transparent ones, so ORing it over the
  // masked background changes only the opaque pixels.
  HBITMAP image = nullptr;
  // The same as image, but with each opaque pixel passed through Dimmed; drawn for disabled
  // buttons.
  HBITMAP dimmed = nullptr;
  // The size of one image in the strip: image n of the strip starts at x = n * cx.
  int cx = 0;
  int cy = 0;
  int first = 0;  // the bar's index of the strip's first image
  // The number of images the strip adds; DrawImage uses the strip for bar indices in [first, first
  // + count).
  int count = 0;
};

// A button as the caller gave it in TBBUTTON; the bar keeps its state bits in info.fsState and
// changes them there.
struct Button {
  TBBUTTON info;
  bool held = false;  // the pen is down on it and over it
};

// One per bar window, made at WM_NCCREATE by StateProcedure and reached through BarOf.
struct BarState {
  // Strips in the order they were added. Each starts at the images count of the strips before it,
  // so their index ranges follow each other without gaps.
  std::vector<Strip> strips;
  // The total of images over all strips, and so the first index of the next strip.
  int images = 0;
  // Set only by the first strip; every button is sized from it, whichever strip its image comes
  // from.
  int imageWidth = kDefaultImageSize;
  int imageHeight = kDefaultImageSize;
  std::vector<Button> buttons;
  // -1 while no press is in progress; otherwise an index into buttons, which PenUp resets to -1.
  int pressed = -1;  // the button the pen went down on

  // Frees the three bitmaps of each strip once the last shared pointer to the state goes, which
  // can be after WM_NCDESTROY if a handler still holds it.
  ~BarState() {
    for (const Strip& strip : strips) {
      DeleteObject(strip.mask);
      DeleteObject(strip.image);
      DeleteObject(strip.dimmed);
    }
  }
};

// Null for any window that has no bar state; the CommandBar_ functions use this to refuse windows
// that are not bars.
std::shared_ptr<BarState> BarOf(HWND window) { return commctrl::States<BarState>().Find(window); }

int ButtonWidth(const BarState& bar) { return bar.imageWidth + kButtonExtraWidth; }

// The rectangles of the buttons in the bar (hidden ones empty).
std::vector<RECT> Layout(const BarState& bar) {
  // Layout is recomputed on each call from the current buttons; nothing caches positions.
  std::vector<RECT> rects;
  // Example with 16-pixel images: a button, a separator with iBitmap 0 and a button give the
  // rectangles 2–25, 25–31 and 31–54.
  int x = kFirstButton;
  // A one-pixel gap above the buttons; BarHeight leaves one below them and one for the bottom
  // line.
  const int top = 1;
  const int bottom = top + bar.imageHeight + kButtonExtraHeight;
  for (const Button& button : bar.buttons) {
    // A hidden button takes no width, so the buttons after it close up. It still gets a rectangle,
    // which keeps rects parallel to buttons so that index i names the same button in both.
    if (button.info.fsState & TBSTATE_HIDDEN) {
      rects.push_back(RECT{x, top, x, top});
      continue;
    }
    // A separator's iBitmap is read as its width, not as an image index.
    const int width = (button.info.fsStyle & TBSTYLE_SEP)
                          ? (button.info.iBitmap > 0 ? button.info.iBitmap : kDefaultSeparator)
                          : ButtonWidth(bar);
    rects.push_back(RECT{x, top, x + width, bottom});
    x += width;
  }
  return rects;
}

// Separators are skipped, so their idCommand never matches. With duplicate ids the first button
// wins, and -1 means no button has that command.
int IndexOfCommand(const BarState& bar, WPARAM id) {
  for (size_t i = 0; i < bar.buttons.size(); ++i)
    if (!(bar.buttons[i].info.fsStyle & TBSTYLE_SEP) && bar.buttons[i].info.idCommand == static_cast<int>(id))
      return static_cast<int>(i);
  return -1;
}

// Answers the first non-separator button whose rectangle contains p, or -1; separators and empty
// space are never hit.
int ButtonAt(const BarState& bar, POINT p) {
  const std::vector<RECT> rects = Layout(bar);
  for (size_t i = 0; i < rects.size(); ++i)
    if (!(bar.buttons[i].info.fsStyle & TBSTYLE_SEP) && Contains(rects[i], p)) return static_cast<int>(i);
  return -1;
}

// A greyed copy of a colour: darker colours to the shadow grey, lighter ones towards the face.
COLORREF Dimmed(COLORREF c) {
  // A weighted luminance from 0 to 255 (weights 30, 59 and 11 out of 100); white gives 255 and
  // black 0.
  const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  // Maps the luminance linearly between the red values of the shadow and face colours: luminance 0
  // gives the shadow's red and 255 the face's red. Only red is used, and it is written to all
  // three channels, so the result is grey.
  const BYTE v = static_cast<BYTE>(GetRValue(look::kShadow) + lum * (GetRValue(look::kFace) - GetRValue(look::kShadow)) / 255);
  return RGB(v, v, v);
}

// Splits a loaded strip into its mask, image and dimmed image.
bool Prepare(HBITMAP loaded, Strip& strip) {
  BITMAP info{};
  // A bitmap with no size fails here, before any device context or bitmap is made.
  if (!GetObjectW(loaded, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  const int width = info.bmWidth, height = info.bmHeight;
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  // All three bitmaps are made compatible with the fresh memory context before the loaded bitmap
  // is selected into it.
  strip.mask = CreateCompatibleBitmap(source, width, height);
  strip.image = CreateCompatibleBitmap(source, width, height);
  strip.dimmed = CreateCompatibleBitmap(source, width, height);
  // On failure whatever was made stays in strip, and CommandBar_AddBitmap deletes it.
  const bool made = source && target && strip.mask && strip.image && strip.dimmed;
  if (made) {
    // The loaded strip is selected so that GetPixel can read it.
    HGDIOBJ oldSource = SelectObject(source, loaded);
    // Every pixel anywhere in the strip that has exactly the top-left colour counts as
    // transparent.
    const COLORREF transparent = GetPixel(source, 0, 0);
    // Bitmaps start black, so only the mask's transparent pixels and the images' opaque
    // pixels need setting.
    HGDIOBJ oldTarget = SelectObject(target, strip.mask);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (GetPixel(source, x, y) == transparent) SetPixel(target, x, y, RGB(255, 255, 255));
    // Two passes over the same source: the image keeps the original colours and the dimmed copy
    // gets Dimmed of each.
    for (HBITMAP copy : {strip.image, strip.dimmed}) {
      SelectObject(target, copy);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const COLORREF c = GetPixel(source, x, y);
          if (c != transparent) SetPixel(target, x, y, copy == strip.image ? c : Dimmed(c));
        }
    }
    // The previous selections are restored before the contexts are deleted, so that the strip's
    // bitmaps are no longer selected into them.
    SelectObject(target, oldTarget);
    SelectObject(source, oldSource);
  }
  // Both contexts go on both paths; the bitmaps stay in strip.
  DeleteDC(source);
  DeleteDC(target);
  return made;
}

// Finds the strip whose range holds index and draws that image at the strip's own cx by cy. An
// index in no strip, such as a negative one, draws nothing.
void DrawImage(HDC dc, const BarState& bar, int index, POINT at, bool enabled) {
  for (const Strip& strip : bar.strips) {
    if (index < strip.first || index >= strip.first + strip.count) continue;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, strip.mask);
    // Example: in a strip with first 4 and cx 16, image 6 starts at x (6 - 4) * 16 = 32.
    const int sx = (index - strip.first) * strip.cx;
    // The mask is ANDed onto the bar: opaque pixels become black and transparent ones keep the
    // background.
    BitBlt(dc, at.x, at.y, strip.cx, strip.cy, memory, sx, 0, SRCAND);
    SelectObject(memory, enabled ? strip.image : strip.dimmed);
    // The image is ORed in: its black transparent pixels leave the background unchanged, and its
    // opaque pixels land on black and show their own colour.
    BitBlt(dc, at.x, at.y, strip.cx, strip.cy, memory, sx, 0, SRCPAINT);
    SelectObject(memory, old);
    DeleteDC(memory);
    return;
  }
}

// StateProcedure answers WM_ERASEBKGND itself without erasing, so Paint fills the whole client
// area with the face colour before drawing the buttons.
void Paint(HWND window, const BarState& bar) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  look::Fill(dc, client, look::kFace);
  // The one-pixel line along the bottom of the bar.
  look::Fill(dc, RECT{0, client.bottom - 1, client.right, client.bottom}, look::kShadow);
  const std::vector<RECT> rects = Layout(bar);
  for (size_t i = 0; i < rects.size(); ++i) {
    const TBBUTTON& info = bar.buttons[i].info;
    const RECT& r = rects[i];
    if (info.fsState & TBSTATE_HIDDEN) continue;
    if (info.fsStyle & TBSTYLE_SEP) {
      // A separator is an etched line at its middle: shadow on the left, highlight on the right,
      // inset one pixel at the top and bottom.
      const int mid = (r.left + r.right) / 2;
      look::Fill(dc, RECT{mid - 1, r.top + 1, mid, r.bottom - 1}, look::kShadow);
      look::Fill(dc, RECT{mid, r.top + 1, mid + 1, r.bottom - 1}, look::kHighlight);
      continue;
    }
    const bool enabled = (info.fsState & TBSTATE_ENABLED) != 0;
    // A disabled button never looks down, even while TBSTATE_PRESSED is set.
    const bool down = enabled && (bar.buttons[i].held || (info.fsState & TBSTATE_PRESSED));
    const bool checked = (info.fsState & TBSTATE_CHECKED) != 0;
    // A checked button that is not being pressed gets the window colour behind its sunken frame.
    if (checked && !down) look::Fill(dc, r, look::kWindow);
    if (down || checked) look::DrawFrame(dc, r, look::Frame::kSunken);
    // A sunken button's image moves one pixel right and down.
    const int shift = down || checked ? 1 : 0;
    // Centres the image in the button: for a 23-by-22 button and a 16-pixel image the offsets are
    // (23 - 16) / 2 = 3 and (22 - 16) / 2 = 3.
    const POINT at{r.left + (r.right - r.left - bar.imageWidth) / 2 + shift,
                   r.top + (r.bottom - r.top - bar.imageHeight) / 2 + shift};
    DrawImage(dc, bar, info.iBitmap, at, enabled);
  }
  EndPaint(window, &paint);
}

// Ignores an index outside the layout; otherwise repaints only that button's rectangle, erasing
// it.
void InvalidateButton(HWND window, const BarState& bar, int index) {
  const std::vector<RECT> rects = Layout(bar);
  if (index >= 0 && index < static_cast<int>(rects.size())) InvalidateRect(window, &rects[index], TRUE);
}

// Sets or clears state bits of the button with command `id`; answers whether it exists.
LRESULT ChangeState(HWND window, BarState& bar, WPARAM id, BYTE bits, bool set) {
  const int index = IndexOfCommand(bar, id);
  if (index < 0) return FALSE;
  BYTE& state = bar.buttons[index].info.fsState;
  const BYTE before = state;
  state = set ? static_cast<BYTE>(state | bits) : static_cast<BYTE>(state & ~bits);
  // Hiding or showing a button shifts every later button, so the whole bar is repainted; any other
  // change repaints only the button itself.
  if ((before ^ state) & TBSTATE_HIDDEN)
    InvalidateRect(window, nullptr, TRUE);
  else if (before != state)
    InvalidateButton(window, bar, index);
  // Answers TRUE for any existing command, even when its bits were already as asked.
  return TRUE;
}

// The TBBUTTONs are copied in and appended at the end. A count of 0 succeeds and adds nothing,
// while a null array fails.
LRESULT AddButtons(HWND window, BarState& bar, WPARAM count, const TBBUTTON* buttons) {
  if (!buttons || count > kMostButtons) return FALSE;
  for (WPARAM i = 0; i < count; ++i) bar.buttons.push_back(Button{buttons[i]});
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

// Ignores presses on empty space, separators and disabled buttons. Capture keeps the move and lift
// messages coming to the bar after the pen leaves it.
void PenDown(HWND window, BarState& bar, POINT p) {
  const int index = ButtonAt(bar, p);
  if (index < 0 || !(bar.buttons[index].info.fsState & TBSTATE_ENABLED)) return;
  bar.pressed = index;
  bar.buttons[index].held = true;
  SetCapture(window);
  InvalidateButton(window, bar, index);
}

// Acts only while a press is in progress. held follows whether the pen is over the pressed button:
// leaving it draws the button raised, coming back draws it sunk again. The bar repaints only when
// held changes.
void PenMove(HWND window, BarState& bar, POINT p) {
  if (bar.pressed < 0 || bar.pressed >= static_cast<int>(bar.buttons.size())) return;
  const bool over = ButtonAt(bar, p) == bar.pressed;
  if (over == bar.buttons[bar.pressed].held) return;
  bar.buttons[bar.pressed].held = over;
  InvalidateButton(window, bar, bar.pressed);
}

// Ends a press; a lift over the pressed, still enabled button clicks it.
void PenUp(HWND window, BarState& bar, const POINT* lifted) {
  // pressed is cleared before ReleaseCapture, so a WM_CAPTURECHANGED that arrives during the
  // release finds no press and does not end it a second time.
  const int index = bar.pressed;
  bar.pressed = -1;
  if (GetCapture() == window) ReleaseCapture();
  // Guards against an index that no longer names a button.
  if (index < 0 || index >= static_cast<int>(bar.buttons.size())) return;
  Button& button = bar.buttons[index];
  button.held = false;
  InvalidateButton(window, bar, index);
  // A null lift point, from lost capture or a deleted button, ends the press without a click. The
  // enabled bit is checked again because it can change during the press.
  if (!lifted || ButtonAt(bar, *lifted) != index || !(button.info.fsState & TBSTATE_ENABLED)) return;
  // A TBSTYLE_CHECK button toggles its checked bit before the parent hears of the click. The
  // repaint requested above reads the new bit when it runs.
  if (button.info.fsStyle & TBSTYLE_CHECK) button.info.fsState ^= TBSTATE_CHECKED;
  // The id is copied before the send because the parent may change the buttons while handling it,
  // leaving the button reference stale.
  const int id = button.info.idCommand;
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(window));
}

// StateProcedure calls this with the bar's state held alive for the whole message.
LRESULT HandleMessage(HWND window, BarState& bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window, bar);
      return 0;
    case WM_LBUTTONDOWN:
      PenDown(window, bar, PointFrom(lParam));
      return 0;
    case WM_MOUSEMOVE:
      PenMove(window, bar, PointFrom(lParam));
      return 0;
    case WM_LBUTTONUP: {
      const POINT lifted = PointFrom(lParam);
      PenUp(window, bar, &lifted);
      return 0;
    }
    // lParam is the window that gains the capture. Losing it to another window cancels the press
    // without a click; the bar's own capture is ignored.
    case WM_CAPTURECHANGED:
      if (bar.pressed >= 0 && reinterpret_cast<HWND>(lParam) != window) PenUp(window, bar, nullptr);
      return 0;
    // Accepted and answered 0; the bar always reads buttons as TBBUTTON.
    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case TB_ADDBUTTONSW:
      return AddButtons(window, bar, wParam, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_ENABLEBUTTON:
      // A nonzero low word of lParam sets the bit and zero clears it; the same holds for the three
      // cases below.
      return ChangeState(window, bar, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
      return ChangeState(window, bar, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
      return ChangeState(window, bar, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
      return ChangeState(window, bar, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
      const int index = IndexOfCommand(bar, wParam);
      if (index < 0) return 0;
      const BYTE bit = message == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                       : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                                                       : TBSTATE_PRESSED;
      return (bar.buttons[index].info.fsState & bit) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
      const int index = IndexOfCommand(bar, wParam);
      // Unknown commands answer -1; otherwise the whole state byte.
      return index < 0 ? -1 : bar.buttons[index].info.fsState;
    }
    case TB_SETSTATE: {
      const int index = IndexOfCommand(bar, wParam);
      if (index < 0) return FALSE;
      // Replaces the whole state byte. The whole bar is repainted because the hidden bit may have
      // changed.
      bar.buttons[index].info.fsState = static_cast<BYTE>(LOWORD(lParam));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    // wParam is a button index here, not a command id. Indices shift after the erase, so any press
    // in progress is cancelled without a click.
    case TB_DELETEBUTTON:
      if (wParam >= bar.buttons.size()) return FALSE;
      bar.buttons.erase(bar.buttons.begin() + static_cast<long>(wParam));
      if (bar.pressed >= 0) PenUp(window, bar, nullptr);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    // Also takes an index, and copies the button's TBBUTTON as stored.
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!out || wParam >= bar.buttons.size()) return FALSE;
      *out = bar.buttons[wParam].info;
      return TRUE;
    }
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(bar.buttons.size());
    case TB_COMMANDTOINDEX:
      // -1 when no non-separator button has the command.
      return IndexOfCommand(bar, wParam);
    // Takes an index; a hidden button gives an empty rectangle at its place.
    case TB_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      const std::vector<RECT> rects = Layout(bar);
      if (!rect || wParam >= rects.size()) return FALSE;
      *rect = rects[wParam];
      return TRUE;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The bar's height for buttons of images `imageHeight` high: a pixel above and below the
// buttons, and the bottom line.
int BarHeight(int imageHeight) { return imageHeight + kButtonExtraHeight + 2; }

}  // namespace

// The class uses StateProcedure, so each bar window gets a BarState at WM_NCCREATE.
void RegisterCommandBarClass() {
  commctrl::RegisterStateClass(TOOLBARCLASSNAMEW, commctrl::StateProcedure<BarState, HandleMessage>);
}

}  // namespace ce::controls

namespace controls = ce::controls;

// Made at 0,0, as wide as the parent's client area and high enough for 16-pixel images; id becomes
// the child's control id.
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id) {
  RECT client;
  if (!GetClientRect(parent, &client)) return nullptr;
  return CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                         controls::BarHeight(controls::kDefaultImageSize), parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, nullptr);
}

// Answers the bar's index of the strip's first image, the base for buttons' iBitmap values, or -1.
// bitmapId must fit in 1 to 0xFFFF because it is passed as an integer resource id.
int CommandBar_AddBitmap(HWND window, HINSTANCE instance, int bitmapId, int count, int cx, int cy) {
  auto bar = controls::BarOf(window);
  if (!bar || count <= 0 || cx < 0 || cy < 0 || bitmapId <= 0 || bitmapId > 0xFFFF) return -1;
  HBITMAP loaded = LoadBitmapW(instance, MAKEINTRESOURCEW(static_cast<uintptr_t>(bitmapId)));
  if (!loaded) return -1;
  controls::Strip strip;
  // A cx or cy of 0 uses 16.
  strip.cx = cx ? cx : controls::kDefaultImageSize;
  strip.cy = cy ? cy : controls::kDefaultImageSize;
  // Example: after a first strip of 5 images, the next strip's first is 5 and its images are 5 up
  // to 5 + count - 1.
  strip.first = bar->images;
  strip.count = count;
  const bool prepared = controls::Prepare(loaded, strip);
  // The loaded bitmap is freed whether or not Prepare succeeded; the strip keeps only its own
  // three bitmaps.
  DeleteObject(loaded);
  if (!prepared) {
    // Prepare can fail after making some of the three, so each is deleted here.
    for (HBITMAP made : {strip.mask, strip.image, strip.dimmed}) DeleteObject(made);
    return -1;
  }
  if (bar->strips.empty()) {
    // The first strip sets the size of every button, and the bar's height follows it.
    bar->imageWidth = strip.cx;
    bar->imageHeight = strip.cy;
    RECT rect;
    GetClientRect(window, &rect);
    // Keeps the width and sets the height to the image height plus 8, so 20-pixel images make a
    // 28-pixel bar.
    SetWindowPos(window, nullptr, 0, 0, rect.right, controls::BarHeight(strip.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bar->strips.push_back(strip);
  bar->images += count;
  InvalidateRect(window, nullptr, TRUE);
  return strip.first;
}

BOOL CommandBar_AddButtons(HWND bar, UINT count, LPCTBBUTTON buttons) {
  if (!controls::BarOf(bar)) return FALSE;
  // Goes through TB_ADDBUTTONSW, so the same checks and repaint apply.
  return static_cast<BOOL>(SendMessageW(bar, TB_ADDBUTTONSW, count, reinterpret_cast<LPARAM>(buttons)));
}

// FALSE for a window that is not a bar; otherwise TRUE whatever the window was before.
BOOL CommandBar_Show(HWND bar, BOOL show) {
  if (!controls::BarOf(bar)) return FALSE;
  ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL CommandBar_IsVisible(HWND bar) { return controls::BarOf(bar) && IsWindowVisible(bar); }

int CommandBar_Height(HWND bar) {
  RECT rect;
  // Answers 0 for a window that is not a bar; otherwise the height of the window rectangle.
  if (!controls::BarOf(bar) || !GetWindowRect(bar, &rect)) return 0;
  return rect.bottom - rect.top;
}

void CommandBar_Destroy(HWND bar) {
  // Windows that are not bars are left alone; a bar's state is dropped at its WM_NCDESTROY.
  if (controls::BarOf(bar)) DestroyWindow(bar);
}

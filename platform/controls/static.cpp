// Statics: text (wrapped, or one line with SS_LEFTNOWORDWRAP), or a picture (SS_BITMAP,
// SS_ICON) named by resource number in the window text or set with STM_SETIMAGE. A picture
// static sizes itself to its image (its frame included) unless SS_CENTERIMAGE centres the
// image in the size it was given. With SS_NOTIFY a tap sends STN_CLICKED; without it taps
// pass to whatever lies below.
#include <algorithm>

#include "ce/resources.h"
#include "controls/control.h"
#include "controls/look.h"
#include "messages/system_classes.h"

namespace ce::controls {
namespace {

struct Static {
  HANDLE image = nullptr;  // HBITMAP or HICON
  bool ownsImage = false;  // loaded from the resource named at creation
};

DWORD Kind(HWND window) { return StyleOf(window) & SS_TYPEMASK; }
bool IsPicture(DWORD kind) { return kind == SS_BITMAP || kind == SS_ICON; }
UINT ImageType(DWORD kind) { return kind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP; }

void ReleaseImage(HWND window, Static& state) {
  if (state.ownsImage && state.image) {
    if (Kind(window) == SS_ICON)
      DestroyIcon(reinterpret_cast<HICON>(state.image));
    else
      DeleteObject(reinterpret_cast<HGDIOBJ>(state.image));
  }
  state.image = nullptr;
  state.ownsImage = false;
}

// A picture static made from a template names its resource as 0xFFFF and the number.
void LoadNamedImage(HWND window, Static& state, const CREATESTRUCTW& create) {
  if (!create.lpszName || create.lpszName[0] != u'\xFFFF' || !create.lpszName[1]) return;
  const DWORD kind = Kind(window);
  state.image = LoadImageW(create.hInstance, MAKEINTRESOURCEW(create.lpszName[1]), ImageType(kind), 0, 0, 0);
  state.ownsImage = state.image != nullptr;
}

SIZE ImageSize(DWORD kind, HANDLE image) {
  if (!image) return SIZE{0, 0};
  if (kind == SS_ICON) {
    ICONINFO info{};
    if (!GetIconInfo(reinterpret_cast<HICON>(image), &info)) return SIZE{0, 0};
    BITMAP bits{};
    GetObjectW(info.hbmColor, sizeof bits, &bits);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return SIZE{bits.bmWidth, bits.bmHeight};
  }
  BITMAP bits{};
  if (!GetObjectW(reinterpret_cast<HGDIOBJ>(image), sizeof bits, &bits)) return SIZE{0, 0};
  return SIZE{bits.bmWidth, bits.bmHeight};
}

void FillAround(HDC dc, const RECT& area, const RECT& hole, HBRUSH brush) {
  const RECT parts[] = {
      {area.left, area.top, area.right, std::max(area.top, hole.top)},
      {area.left, std::min(area.bottom, hole.bottom), area.right, area.bottom},
      {area.left, hole.top, std::max(area.left, hole.left), hole.bottom},
      {std::min(area.right, hole.right), hole.top, area.right, hole.bottom},
  };
  for (const RECT& r : parts)
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, brush);
}

// The picture goes down first and the parent is asked for colours after it, so that a
// parent drawing on the picture when asked stays on top of it.
void PaintPicture(HWND window, const Static& state, HDC dc, const RECT& client) {
  const DWORD kind = Kind(window);
  const SIZE size = ImageSize(kind, state.image);
  RECT at{client.left, client.top, client.left + size.cx, client.top + size.cy};
  if (StyleOf(window) & SS_CENTERIMAGE) {
    const int dx = (client.right - client.left - size.cx) / 2, dy = (client.bottom - client.top - size.cy) / 2;
    at = RECT{client.left + dx, client.top + dy, client.left + dx + size.cx, client.top + dy + size.cy};
  }
  if (kind == SS_ICON && state.image) {
    DrawIcon(dc, at.left, at.top, reinterpret_cast<HICON>(state.image));
  } else if (state.image) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, reinterpret_cast<HGDIOBJ>(state.image));
    BitBlt(dc, at.left, at.top, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  FillAround(dc, client, at, ParentColors(window, dc));
}

void PaintText(HWND window, HDC dc, const RECT& client) {
  FillRect(dc, &client, ParentColors(window, dc));
  const DWORD style = StyleOf(window);
  const DWORD kind = Kind(window);
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  if (kind == SS_CENTER)
    format |= DT_CENTER | DT_WORDBREAK;
  else if (kind == SS_RIGHT)
    format |= DT_RIGHT | DT_WORDBREAK;
  else if (kind == SS_LEFT)
    format |= DT_LEFT | DT_WORDBREAK;
  else
    format |= DT_LEFT | DT_SINGLELINE;
  look::DrawLabel(dc, TextOf(window), client, format, GetTextColor(dc), IsEnabledControl(window));
}

void Paint(HWND window, const Static& state) {
  Painter painter(window);
  if (!painter.dc()) return;
  RECT client = painter.client();
  if (StyleOf(window) & SS_SUNKEN) client = look::DrawFrame(painter.dc(), client, look::Frame::kPressed);
  if (IsPicture(Kind(window)))
    PaintPicture(window, state, painter.dc(), client);
  else
    PaintText(window, painter.dc(), client);
}

// The window's size for its image: the image's size with the frame around it.
void FitToImage(HWND window, const Static& state) {
  const DWORD kind = Kind(window);
  if (!state.image || (StyleOf(window) & SS_CENTERIMAGE)) return;
  const SIZE size = ImageSize(kind, state.image);
  RECT r{0, 0, size.cx, size.cy};
  AdjustWindowRectEx(&r, StyleOf(window), FALSE, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT SetImage(HWND window, Static& state, HANDLE image) {
  const HANDLE previous = state.ownsImage ? nullptr : state.image;
  ReleaseImage(window, state);
  state.image = image;
  FitToImage(window, state);
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT HandleMessage(HWND window, Static& state, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsPenMessage(message) && !(StyleOf(window) & SS_NOTIFY)) return PassPenThrough(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A picture's resource name is no text to keep.
      if (!create || !IsPicture(Kind(window))) return DefWindowProcW(window, message, wParam, lParam);
      LoadNamedImage(window, state, *create);
      return TRUE;
    }
    case WM_CREATE:
      if (IsPicture(Kind(window))) FitToImage(window, state);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NCDESTROY:
      ReleaseImage(window, state);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return message == WM_SETTEXT ? result : 0;
    }
    case WM_LBUTTONDOWN:
      Notify(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      Notify(window, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
      if (wParam != ImageType(Kind(window))) return 0;
      return SetImage(window, state, reinterpret_cast<HANDLE>(lParam));
    case STM_SETICON:
      if (Kind(window) != SS_ICON) return 0;
      return SetImage(window, state, reinterpret_cast<HANDLE>(wParam));
    case STM_GETIMAGE:
      return wParam == ImageType(Kind(window)) ? reinterpret_cast<LRESULT>(state.image) : 0;
    case STM_GETICON:
      return Kind(window) == SS_ICON ? reinterpret_cast<LRESULT>(state.image) : 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass(WC_STATIC, ControlProcedure<Static, Paint, HandleMessage>); }

}  // namespace ce::controls

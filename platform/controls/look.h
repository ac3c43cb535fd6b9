// The one look of every control: its colours, frames, button faces, check marks, radio
// dots, arrows, focus marks and text. The standard and common controls draw through
// these so that they all look alike. Every function draws into a DC in its logical
// coordinates and changes none of the DC's settings for longer than the call.
#pragma once
#include <string_view>

#include "ce/gdi.h"

namespace ce::controls::look {

// Colours.
inline constexpr COLORREF kWindow = RGB(255, 255, 255);        // behind edits, lists, views
inline constexpr COLORREF kFace = RGB(212, 208, 200);          // buttons, dialogs, scroll bars
inline constexpr COLORREF kHighlight = RGB(255, 255, 255);     // lit edge of a raised frame
inline constexpr COLORREF kShadow = RGB(128, 128, 128);        // shaded edge
inline constexpr COLORREF kDarkShadow = RGB(64, 64, 64);       // outer shaded edge, plain frames
inline constexpr COLORREF kText = RGB(0, 0, 0);
inline constexpr COLORREF kDisabledText = RGB(128, 128, 128);
inline constexpr COLORREF kSelection = RGB(0, 0, 128);         // selected item background
inline constexpr COLORREF kSelectedText = RGB(255, 255, 255);
inline constexpr COLORREF kInactiveSelection = RGB(192, 192, 192);  // selection shown without focus

// A solid brush of the colour, kept for the life of the process: never delete it.
HBRUSH Brush(COLORREF color);
void Fill(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel outline just inside the rectangle.
void Outline(HDC dc, const RECT& rect, COLORREF color);

enum class Frame {
  kRaised,   // push buttons: lit top-left, shaded bottom-right, two pixels
  kPressed,  // a pushed button: shaded all round
  kSunken,   // edits, lists, check boxes: shaded top-left, lit bottom-right, two pixels
  kFlat,     // one dark pixel (WS_BORDER)
  kEtched,   // group boxes: a groove of one shaded and one lit line
};
// Draws the frame on the rectangle's edge and answers the area inside it.
RECT DrawFrame(HDC dc, const RECT& rect, Frame frame);
// Pixels a frame takes on each side.
int FrameWidth(Frame frame);

// A push button's face: frame, fill; a default button gets one more dark outline.
// Answers the area for its caption (moved one pixel down and right when pressed).
RECT DrawButtonFace(HDC dc, const RECT& rect, bool pressed, bool isDefault);

// A dotted rectangle just inside `rect`, the mark of the keyboard focus.
void DrawFocusMark(HDC dc, const RECT& rect);

// A check box (13 × 13) or radio button (12 × 12) mark with its top-left at `at`.
inline constexpr int kCheckSize = 13;
void DrawCheckBox(HDC dc, POINT at, bool checked, bool enabled);
void DrawRadio(HDC dc, POINT at, bool checked, bool enabled);

enum class Direction { kUp, kDown, kLeft, kRight };
// A solid triangle centred in `rect`.
void DrawArrow(HDC dc, const RECT& rect, Direction direction, COLORREF color);

// Text in the DC's selected font, transparent over what is there; disabled text is
// drawn grey with a lit shadow. `format` takes DT_* flags.
void DrawLabel(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color, bool enabled = true);
// One line of text with its top-left at (x, y), cut to `clip` (text scrolled sideways).
void DrawLabelAt(HDC dc, std::u16string_view text, int x, int y, const RECT& clip, COLORREF color);
// The height of one line in the DC's selected font.
int LineHeight(HDC dc);
// Width in pixels of the text in the DC's selected font.
int TextWidth(HDC dc, std::u16string_view text);

// The font a control draws with: the one set with WM_SETFONT, else the default GUI font.
HFONT FontOr(HFONT chosen);

}  // namespace ce::controls::look

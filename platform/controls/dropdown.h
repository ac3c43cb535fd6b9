// How a combo box and its drop-down list (a list box popup) talk. The combo makes the
// popup, fills it and hands it kDropDownAttach; from then on the list keeps the pen's
// capture, follows the pen without notifying anyone, and ends by sending the combo
// kDropDownPicked. The combo destroys the list in answer, so the list touches nothing of
// its own after sending it.
#pragma once
#include "ce/messages.h"

namespace ce::controls {

inline constexpr UINT kDropDownAttach = WM_USER + 0x7F00;  // to the list; wParam the combo
inline constexpr UINT kDropDownPicked = WM_USER + 0x7F01;  // to the combo; wParam the index, or -1: cancelled

}  // namespace ce::controls

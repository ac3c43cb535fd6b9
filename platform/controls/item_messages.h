// The entry messages list boxes and combo boxes answer alike, each under its own codes:
// adding, inserting, deleting, counting, the selection's index, an entry's text and data.
#pragma once
#include <optional>
#include <string>

#include "ce/controls.h"
#include "controls/items.h"

namespace ce::controls {

// One control's codes for the shared entry messages.
struct ItemMessages {
  UINT add, insert, remove, count, selection, text, textLength, getData, setData;
  DWORD sortStyle;  // the style bit that keeps added entries in order
};

inline constexpr ItemMessages kListBoxItems{LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING,
                                            LB_GETCOUNT,   LB_GETCURSEL,    LB_GETTEXT,
                                            LB_GETTEXTLEN, LB_GETITEMDATA,  LB_SETITEMDATA,
                                            LBS_SORT};
inline constexpr ItemMessages kComboBoxItems{CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING,
                                             CB_GETCOUNT,     CB_GETCURSEL,    CB_GETLBTEXT,
                                             CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA,
                                             CBS_SORT};

// Answers one of `codes`' messages on `items` (LB_ERR, equal to CB_ERR, for a bad index),
// calling `redraw` after the entries change; nothing for any other message.
std::optional<LRESULT> HandleItemMessage(HWND window, ItemList& items, const ItemMessages& codes,
                                         void (*redraw)(HWND), UINT message, WPARAM wParam, LPARAM lParam);

// The text an lParam points at; empty for none.
std::u16string TextParam(LPARAM lParam);

}  // namespace ce::controls

// Image lists: a row of same-sized pictures, each with an optional mask, that list and
// tree views draw beside their items. Icons are copied in; the list keeps no icon handle.
#pragma once
#include "ce/types.h"

// ImageList_Create flags. The colour depth is taken as a hint (pictures are kept at 24
// bits); ILC_MASK keeps a mask with each picture so its transparent parts stay untouched.
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020

// ImageList_Draw styles. ILD_NORMAL and ILD_TRANSPARENT draw through the mask when the list
// has one; ILD_MASK draws the mask alone.
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010

// A list of cx × cy pictures with room for `initial`; it grows by `grow` (at least one)
// when full. Null for a size outside 1 to 256 pixels.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Puts the icon, scaled to the list's size, at `index`, or appends it when index is -1.
// Answers the picture's index, or -1 for a bad list, icon or index.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Draws picture `index` with its top-left corner at (x, y).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

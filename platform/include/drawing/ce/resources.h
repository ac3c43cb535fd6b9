// Resources embedded in the program: bitmaps, icons and dialog templates, found by type
// and number. Each program's table is made at build time from its resource script and
// registered before main() runs; the running program's instance (GetModuleHandleW(nullptr),
// or null) names it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ce/types.h"

// Resources are named by 16-bit numbers passed in a name pointer.
inline LPWSTR MAKEINTRESOURCEW(uintptr_t id) {
  return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// Resource types, as numbers.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)

// LoadImageW types and flags.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x0000
#define LR_MONOCHROME 0x0001
#define LR_LOADFROMFILE 0x0010
#define LR_DEFAULTSIZE 0x0040
#define LR_SHARED 0x8000

// DrawIconEx flags.
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_DATA 13L

// Dialog template styles.
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L

// Dialog templates in memory. A DLGTEMPLATE is followed by: the menu, the window class
// (each a name-or-number: 0x0000 for none, 0xFFFF and a WORD number, or a zero-ended
// UTF-16 text), the caption (zero-ended UTF-16), and with DS_SETFONT the point size (WORD)
// and the face name (zero-ended UTF-16). Then `cdit` items, each starting on a 4-byte
// boundary from the template's start: a DLGITEMTEMPLATE, the class (name-or-number; the
// predefined classes by number), the text (name-or-number; a number names a resource such
// as a picture's bitmap) and a WORD count of creation-data bytes that follow, the count
// included (0 for none). Positions and sizes are dialog units.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;
using LPDLGTEMPLATEW = DLGTEMPLATE*;

// Numbers of the predefined control classes in an item's class field.
#define CE_DLG_CLASS_BUTTON 0x0080
#define CE_DLG_CLASS_EDIT 0x0081
#define CE_DLG_CLASS_STATIC 0x0082
#define CE_DLG_CLASS_LISTBOX 0x0083
#define CE_DLG_CLASS_SCROLLBAR 0x0084
#define CE_DLG_CLASS_COMBOBOX 0x0085

// Icon resources: an RT_GROUP_ICON directory names one RT_ICON image per size.
#pragma pack(push, 2)
struct GRPICONDIR {
  WORD idReserved;  // 0
  WORD idType;      // 1 for icons
  WORD idCount;
};
struct GRPICONDIRENTRY {
  BYTE bWidth;  // 0 stands for 256
  BYTE bHeight;
  BYTE bColorCount;
  BYTE bReserved;
  WORD wPlanes;
  WORD wBitCount;
  DWORD dwBytesInRes;
  WORD nId;  // the RT_ICON number
};
#pragma pack(pop)

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;  // white where the icon is transparent, black where it is drawn
  HBITMAP hbmColor;
};
using PICONINFO = ICONINFO*;

// Finding and reading resources. Only numbered names and types are found. The data stays
// valid for the whole run; nothing needs releasing.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Bitmaps are stored as device-independent bitmaps (24 bits, or 1, 4 or 8 bits with a
// palette) and loaded as 24-bit bitmaps; a damaged one is refused (ERROR_INVALID_DATA).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP as LoadBitmapW (the size is ignored). IMAGE_ICON picks the image of the
// group closest to cx × cy (0 means 32, the default icon size) and scales it when it is not
// exactly that size. LR_LOADFROMFILE is not offered.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
// Copies of the icon's mask and colour bitmaps (both 24-bit); the caller deletes them.
BOOL GetIconInfo(HICON icon, PICONINFO info);
// Draws the icon: the mask with SRCAND, then the colour image with SRCINVERT (DI_NORMAL).
// cx or cy 0 takes the icon's own size, any other size scales it. A brush fills the
// destination first. DI_MASK or DI_IMAGE alone copies that bitmap.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

namespace ce {

// One resource of a program's table (generated from the program's resource script).
struct ResourceEntry {
  WORD type;
  WORD id;
  const BYTE* data;
  DWORD size;
};
// Adds a table to the running program's resources; later tables take precedence over
// earlier ones for the same type and number. The entries and data must outlive the run.
bool RegisterResources(const ResourceEntry* entries, size_t count);
// How many bytes of registered resource data lie from `data` to the end of its resource;
// 0 when it does not point into one. Bounds a template handed over by pointer alone.
size_t ResourceExtent(const void* data);

// A dialog template read back into fields.
struct NameOrNumber {
  WORD number = 0;  // nonzero when given as a number
  std::u16string name;
};
struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  NameOrNumber windowClass;  // the predefined classes by CE_DLG_CLASS_* number
  NameOrNumber text;
  std::vector<BYTE> creationData;  // without its count
};
struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  NameOrNumber menu;
  NameOrNumber windowClass;
  std::u16string caption;
  WORD pointSize = 0;  // with DS_SETFONT
  std::u16string faceName;
  std::vector<DialogItemTemplate> items;
};
// Reads a template of `size` bytes; false when any field runs past the end.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* result);
// The class name a predefined class number stands for ("BUTTON", "EDIT", "STATIC",
// "LISTBOX", "SCROLLBAR", "COMBOBOX"); empty for any other number.
std::u16string PredefinedClassName(WORD number);

}  // namespace ce

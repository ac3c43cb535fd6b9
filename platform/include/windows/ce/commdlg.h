// The open and save file dialogs: modal dialogs of the layer that walk the device's folders
// ("\" is the CE_ROOT folder), list the folders and then the files that match the chosen
// filter, and answer a device path with "\" separators in lpstrFile.
//
// The dialog shows the folder's path with a "↑" button that goes up one folder, the list,
// the name box ("名前:"), a drop-down of the filter's choices ("種類:") and the buttons "OK"
// and "ｷｬﾝｾﾙ"; folders are listed with a final "\" and are entered by a double tap or by
// typing their name. A typed name without an extension gets lpstrDefExt; a name that is
// not absolute is taken in the folder shown ("." and ".." resolved). With OFN_FILEMUSTEXIST
// a missing file is refused with the message box "ファイルが見つかりません。\nファイル名を確認して
// ください。" (caption the dialog's title) and the dialog stays open; with OFN_PATHMUSTEXIST or
// OFN_FILEMUSTEXIST so is a name in a missing folder ("フォルダが見つかりません。"). With
// OFN_OVERWRITEPROMPT a save over an existing file asks "<path> は既に存在します。\n上書きしますか？"
// (yes/no) first.
#pragma once
#include "ce/messages.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;  // OPENFILENAME_SIZE_DEVICE (the device's size of it) or sizeof(OPENFILENAMEW)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of texts (caption, patterns "*.mid;*.midi"), ended by an empty one
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based choice in lpstrFilter; 0 takes the first; the chosen one on return
  LPWSTR lpstrFile;    // in: the initial name (or empty); out: the chosen path
  DWORD nMaxFile;      // characters of lpstrFile, the terminator included
  LPWSTR lpstrFileTitle;  // optional: the chosen name without its folder
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;  // device folder shown first; null: the initial name's folder, else "\"
  LPCWSTR lpstrTitle;       // null: "開く" or "名前を付けて保存"
  DWORD Flags;
  WORD nFileOffset;     // out: where the name starts in lpstrFile
  WORD nFileExtension;  // out: where the extension starts (0 when there is none)
  LPCWSTR lpstrDefExt;  // extension without a dot, added to a name that has none
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

#define OPENFILENAME_SIZE_DEVICE 76

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_NOVALIDATE 0x00000100
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000

// CommDlgExtendedError answers.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// TRUE with the chosen path in lpstrFile. FALSE on cancel (CommDlgExtendedError 0) or on
// failure: a bad structure, or a chosen path longer than nMaxFile allows
// (FNERR_BUFFERTOOSMALL; lpstrFile is left as it was).
BOOL GetOpenFileNameW(LPOPENFILENAMEW request);
BOOL GetSaveFileNameW(LPOPENFILENAMEW request);
// The reason the calling thread's last file dialog answered FALSE; 0 after a cancel or a success.
DWORD CommDlgExtendedError();

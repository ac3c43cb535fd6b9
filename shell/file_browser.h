// `FileBrowserDialog`: the player's own open dialog (dialog 110). It lists one folder at a
// time ("上へ", sub-folders, songs, playlists), walks folders by double tap or by a typed
// name ending in "\", and answers the full path of the chosen file. The current folder
// stays with the object between runs.
#pragma once
#include <ce/commctrl.h>
#include <ce/gdi.h>

#include <string>

#include "shell/dialog.h"
#include "shell/file_browser_list.h"

class FileBrowserDialog : public Dialog {
 public:
  // Control identifiers of dialog 110.
  static constexpr WORD kResource = 110;
  static constexpr int kTitleLabel = 1032;
  static constexpr int kNameBox = 1021;
  static constexpr int kList = 1016;
  static constexpr int kFolderBox = 1033;

  FileBrowserDialog();
  ~FileBrowserDialog() override;

  // Set by the caller before each run. `result` holds file_browser::kPathChars units.
  HWND ownerWindow = nullptr;
  HINSTANCE instance = nullptr;
  LPCWSTR title = u"";
  LPWSTR result = nullptr;
  LPCWSTR initialFolder = nullptr;  // none: the folder of the last run, or "\" at first

  // Runs the dialog; 1 when a file was chosen (its path is in `result`), 0 when closed.
  int RunFileBrowser();
  const std::u16string& CurrentFolder() const { return folder_; }

  INT_PTR OnInitDialog() override;
  // IDOK and IDCANCEL act only for BN_CLICKED, but are answered as handled for any code.
  LRESULT OnCommand(WORD notification, WORD id, LPARAM lParam) override;
  // Opens the typed file, or enters the typed folder when the name ends with "\".
  void OnOK() override;
  // WM_NOTIFY from the list: a selection fills the name box, a double tap walks or opens.
  void OnNotify(int control, const NMHDR& header);
  // Lists the current folder again and empties the name box.
  void RefreshList();
  // Releases what lives only while the dialog is open (the list's image list).
  void OnDestroy();

 private:
  // Enters `name` (ending in "\") below the current folder, when the browser may go into
  // it (file_browser::MayEnter) and the result fits.
  void Enter(const std::u16string& name);
  // Ends the dialog with `path` as the answer, when it fits the result.
  void Choose(const std::u16string& path);

  ListViewControl list_;
  std::u16string folder_;  // ends with "\" once set
  HFONT labelFont_ = nullptr;
};

// The folder picker: dialog 106, the device's folder tree read one level at a time as its
// folders open, and the chosen folder answered as an absolute path ending in a backslash.
#pragma once
#include <ce/types.h>

namespace editor {

inline constexpr size_t kFolderResultChars = 1024;

// Runs the picker modally with no owner. `result` (room for kFolderResultChars, empty on
// entry) gets the chosen folder on OK. Answers 1 for OK, 0 for cancel.
int RunFolderPicker(HINSTANCE instance, WCHAR* result);

}  // namespace editor

// The layer's own window classes (buttons, edits, lists, dialogs, common controls): each
// control registers its class through the function named here, and every one is
// registered once, before the first window is made.
#pragma once

namespace ce::messages {
void RegisterSystemClasses();
}  // namespace ce::messages

// One function per control room; each registers its classes with RegisterClassW.
namespace ce::controls {
void RegisterDialogClass();
void RegisterTabControlClass();
void RegisterTrackbarClass();
void RegisterCommandBarClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
}  // namespace ce::controls

// The layer's own window classes (buttons, edits, lists, dialogs, and the classes that the
// libraries above the window services add): every one is registered once, before the first
// window is made.
#pragma once

namespace ce::messages {
void RegisterSystemClasses();
// Adds a function that registers more classes with the built-in ones. Libraries above call it
// from a static registrar, so every addition is made before main() runs.
void AddSystemClasses(void (*registerClasses)());
}  // namespace ce::messages

// One function per control room; each registers its classes with RegisterClassW.
namespace ce::controls {
void RegisterDialogClass();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
}  // namespace ce::controls

// File-type associations: the keys under HKEY_CLASSES_ROOT that make the shell start this
// program with a tapped file's path as its command line. Nothing here removes one.
#pragma once
#include <ce/types.h>

// Writes, for extension E (no dot), description D and icon resource N of this program at P:
//   ".E" = "Efile"; "Efile" = D; "Efile\DefaultIcon" = "P,-N";
//   "Efile\Shell\Open\Command" = "\"P\" %1".
// Answers whether all four values were written; a program path that cannot be had whole
// writes nothing.
bool AssociateExtension(LPCWSTR extension, LPCWSTR description, int iconResource);

// The playlist association that every start writes.
bool AssociatePlaylistFiles();
// The song association that the settings dialog writes when asked.
bool AssociateSongFiles();

// File-type associations: the keys under HKEY_CLASSES_ROOT that make the shell start this
// program with a tapped file's path as its command line. Both players write them; the
// compact player also removes its own.
#pragma once
#include <ce/types.h>

namespace associations {

// One association: ".mid" -> "midifile" -> description, icon and open command.
struct FileType {
  LPCWSTR extension;    // with its dot: ".mid"
  LPCWSTR typeKey;      // "midifile"
  LPCWSTR description;  // the type key's default value
  int icon;             // icon resource number of this program
};

// Writes, for this program at P:
//   extension = typeKey; typeKey = description; "typeKey\DefaultIcon" = "P,-icon";
//   "typeKey\Shell\Open\Command" = "\"P\" %1".
// Writes nothing when the program's path cannot be had whole. Answers whether every key
// was written.
bool Write(const FileType& type);

// True when the extension leads to the type key and the type key's open command starts
// this program, as Write leaves them.
bool NamesThisProgram(const FileType& type);

// Deletes the extension's key, and only that key, when it names this program; an
// association of another program stays. Answers whether it deleted it.
bool RemoveOwn(const FileType& type);

}  // namespace associations

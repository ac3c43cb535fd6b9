/*
 * Builds the key names for one extension and passes them to associations::Write; for "mid" those
 * are ".mid" and "midfile".
 */
#include "shell/associations.h"

#include <string>

#include "associations/file_types.h"

bool AssociateExtension(LPCWSTR extension, LPCWSTR description, int iconResource) {
  const std::u16string dotted = u"." + std::u16string(extension);
  const std::u16string typeKey = std::u16string(extension) + u"file";
  return associations::Write({dotted.c_str(), typeKey.c_str(), description, iconResource});
}

bool AssociatePlaylistFiles() { return AssociateExtension(u"dkq", u"演奏ﾘｽﾄﾌｧｲﾙ", 102); }

bool AssociateSongFiles() { return AssociateExtension(u"mid", u"MIDI演奏ﾌｧｲﾙ", 101); }

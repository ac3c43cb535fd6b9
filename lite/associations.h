// The compact player's file associations: ".mid" and ".dkq" to this program, written when
// their setup box is checked and removed when it is clear.
#pragma once
#include <ce/types.h>

#include "associations/file_types.h"

namespace lite {

inline constexpr associations::FileType kSongFiles{u".mid", u"midifile", u"MIDI演奏ﾌｧｲﾙ", 101};
inline constexpr associations::FileType kListFiles{u".dkq", u"dkqfile", u"MIDI再生ﾘｽﾄ", 102};

// A checked box writes the association; a clear one removes the extension's key when it
// names this program, so another program's association stays. Answers the setting's new
// value: 1 when checked, else 0.
LONG ApplyAssociation(bool checked, const associations::FileType& type);

}  // namespace lite

// The message boxes that both players show with the same texts: the port's notices, the
// failed start of a song and the list refusals they word alike.
#pragma once
#include <ce/types.h>

#include "engine/player.h"
#include "playlist/playlist.h"
#include "ports/output_port.h"

namespace players {

// The port's notice: a message box with no owner window.
void ShowPortNotice(PortNotice notice);

// A song that does not load ("MIDIファイルが開けません", captioned `songCaption`) or a device
// that does not open; nothing for any other failure.
void ShowStartFailure(HWND owner, StartFailure failure, LPCWSTR songCaption);

// The text of a list refusal that both players word alike; null for the refusals each
// words its own way or not at all.
const WCHAR* SharedListRefusal(PlaylistErrc reason);

}  // namespace players

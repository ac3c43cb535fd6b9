/*
 * Turns port notices, start failures and list refusals into the fixed message texts that both
 * players share. Each function switches on its enum and, for the cases it does not word, returns
 * without showing a box.
 */
#include "players/player_boxes.h"

#include <ce/windows.h>

#include "playlist/playlist.h"

namespace players {

void ShowPortNotice(PortNotice notice) {
  switch (notice) {
    case PortNotice::kSoftwareSynthesizer:
      // This box has only an OK button and no icon, unlike the fallback warning, which shows an
      // exclamation icon.
      MessageBoxW(nullptr, u"UnderDeveloping...\n完成までもうしばらくお待ちください", u"ｿﾌﾄｼﾝｾｻｲｻﾞについて", MB_OK);
      return;
    case PortNotice::kFallbackToCom1:
      MessageBoxW(nullptr, u"出力先のデバイスが指定されていません。COM1:に出力します。", u"警告", MB_ICONEXCLAMATION);
      return;
  }
}

void ShowStartFailure(HWND owner, StartFailure failure, LPCWSTR songCaption) {
  switch (failure) {
    case StartFailure::kSongNotLoaded:
      MessageBoxW(owner, u"MIDIファイルが開けません", songCaption, MB_ICONEXCLAMATION);
      return;
    case StartFailure::kPortNotOpened:
      MessageBoxW(owner, u"デバイスをオープンできません", u"エラー", MB_ICONHAND);
      return;
    case StartFailure::kThreadNotCreated:
    // These failures show nothing here; a caller that wants a box for them must show its own.
    case StartFailure::kClosed:
      return;
  }
}

const WCHAR* SharedListRefusal(PlaylistErrc reason) {
  switch (reason) {
    case PlaylistErrc::kBadSize:
      return u"4バイト未満または1MB以上のファイルが開かれようとしました";
    case PlaylistErrc::kCannotOpen:
      return u"ファイルを開くことが出来ません";
    case PlaylistErrc::kNotUnicode:
      return u"UNICODEテキスト以外の形式のファイルは開けません";
    case PlaylistErrc::kNoEntries:
    case PlaylistErrc::kTooManyEntries:
      return nullptr;
  }
  // Reached only for a value outside the listed enumerators.
  return nullptr;
}

}  // namespace players

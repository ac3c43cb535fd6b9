// melodeck: the skinned player. The player object and the start-up object live for the
// whole run; the player's parts are torn down in a fixed order when it ends.
#include <ce/messages.h>
#include <ce/process.h>
#include <ce/text.h>

#include "mpris/hand_over.h"
#include "shell/application.h"
#include "shell/associations.h"
#include "shell/player_window.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
  PlayerWindow player;
  Application application(player, instance, previous, commandLine, show);
  if (const int failure = application.Init(); failure != 0) {
    // A second start with a file hands it to the running player, which plays it; the box
    // stays for when that player cannot be asked.
    if (failure == Application::kAlreadyRunning && !application.commandLine.empty() &&
        mpris::HandOver("melodeck", application.commandLine, mpris::kHandOverWait))
      return 0;
    WCHAR caption[32];
    wsprintfW(caption, u"例外エラー:%d", -failure);
    MessageBoxW(nullptr, u"アプリケーションの初期化に失敗しました", caption, MB_ICONHAND);
    return 0;
  }
  AssociatePlaylistFiles();
  return application.Run();
}

// The shared part of the player's main window: the handles that the engine and the display
// panel draw and post through, and the seven button flags that the player operations read.
#pragma once
#include <ce/types.h>

struct MainWindow {
  HWND window = nullptr;      // caption, message-box owner, target of the song-end command
  HDC windowDC = nullptr;     // the screen surface
  HDC backBuffer = nullptr;   // 240 x 262: the face in rows 0-176, the sprite rows below

  int playLit = 0;            // also means a song is playing or paused
  int pauseLit = 0;
  int stopLit = 0;
  int previousEnabled = 0;
  int nextEnabled = 0;
  int repeat = 0;
  int random = 0;
};

// `MainWindow`: the player's borderless 240 x 177 window, painted from the skin. It is the
// part that the engine, the playlist and the display panel share: the window handle, the
// window DC, the back buffer and the seven button flags. It hit-tests presses against the
// skin's buttons, draws their looks, turns the volume knob, drags the window and routes
// its commands to the player operations, which `PlayerWindow` implements.
#pragma once
#include <ce/gdi.h>
#include <ce/messages.h>
#include <ce/windows.h>

#include "shell/window_object.h"

class Application;

class MainWindow : public WindowObject {
 public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 177;
  static constexpr int kBufferHeight = kHeight + 85;  // the face, then the sprite rows

  // Window commands, also the identifiers of the hit areas. Play, pause, stop, previous and
  // next also come as WM_COMMAND, as from the buttons.
  static constexpr WORD kPlayCommand = 40001;
  static constexpr WORD kPauseCommand = 40002;
  static constexpr WORD kStopCommand = 40003;
  static constexpr WORD kSongEndCommand = 40004;
  static constexpr WORD kPrevious = 40005;
  static constexpr WORD kNext = 40006;
  static constexpr WORD kRepeat = 40007;
  static constexpr WORD kRandom = 40008;
  static constexpr WORD kSettings = 40009;
  static constexpr WORD kKnob = 40010;
  static constexpr WORD kCorner = 40011;
  static constexpr WORD kOpen = 40012;
  static constexpr WORD kExit = 8;
  static constexpr WORD kWindowDrag = 40099;
  static constexpr DWORD kPlayCommandDelay = 500;  // ms that WM_COMMAND 40001 waits
  // Posted by the media controls' bus thread: methods wait for the window (RunMediaCommands).
  static constexpr UINT kMediaMessage = WM_USER + 1;

  static constexpr WORD kSkinBitmap = 123;
  static constexpr WORD kIcon = 100;

  bool PreCreate(CREATESTRUCTW& create) override;
  LRESULT OnCreate(const CREATESTRUCTW& create) override;
  void OnPaint() override;
  LRESULT OnCommand(WORD notification, WORD id, LPARAM lParam) override;
  void OnLButtonDown(WPARAM flags, LPARAM point) override;
  void OnLButtonUp(WPARAM flags, LPARAM point) override;
  void OnMouseMove(WPARAM flags, LPARAM point) override;
  void OnLButtonDblClk(WPARAM flags, LPARAM point) override;
  void OnWindowPosChanged(const WINDOWPOS& position) override;
  // Releases the drawing surfaces, stores the window's place and ends the message loop.
  // Commands and presses that arrive after it do nothing.
  LRESULT OnClose() override;

  // The player operations; they do nothing here.
  virtual void Startup() {}
  virtual void OpenFile() {}
  virtual void Play() {}
  virtual void Pause() {}
  virtual void Stop() {}
  virtual void SongEnded() {}
  virtual void Previous() {}
  virtual void Next() {}
  virtual void SetVolumeAt(LPARAM /*point*/) {}
  virtual void StepChannel(int /*step*/) {}
  // The settings button's action: the settings dialog, run modally.
  virtual void OpenSettings() {}
  // A song is paused: the play button, lit, resumes it.
  virtual bool IsPaused() const { return false; }
  // Runs the methods that the desktop's media controls have queued.
  virtual void RunMediaCommands() {}

  // What a released press on the button does: a command the button's look refuses (pause
  // while stopped, next without a list) does nothing.
  void PressButton(WORD id);

  // Sets the flag of button 40001-40003 or 40005-40008 and redraws it released; any other
  // identifier does nothing.
  void SetButtonState(WORD id, int on);
  // Draws the button's pressed look, or its released look for its flag; nothing for an
  // identifier without sprites.
  void DrawButton(WORD id, bool released);
  // Draws the clean knob with its indicator dot centred at (x, y).
  void DrawKnob(int indicatorX, int indicatorY);
  // Copies a rectangle of the back buffer to the window DC at the same place.
  void ShowFromBackBuffer(int x, int y, int width, int height) const;

  HINSTANCE Instance() const { return createParams.hInstance; }

  HICON smallIcon = nullptr;
  HBITMAP backBufferBitmap = nullptr;
  HGDIOBJ backBufferDefault = nullptr;  // what the back buffer held before its bitmap
  LONG windowX = 0;
  LONG windowY = 0;
  LONG dragOriginX = 0;
  LONG dragOriginY = 0;
  WORD pressedArea = 0;  // 0 when none
  CREATESTRUCTW createParams{};

  bool closed = false;
  int playLit = 0;  // also means a song is playing or paused
  int pauseLit = 0;
  int stopLit = 0;
  int previousEnabled = 0;
  int nextEnabled = 0;
  int repeat = 0;
  int random = 0;

  Application* application = nullptr;
  HDC windowDC = nullptr;    // the screen surface
  HDC backBuffer = nullptr;  // 240 x 262: the face in rows 0-176, the sprite rows below

 private:
  int* ButtonFlag(WORD id);
  void MoveWindowBy(LONG dx, LONG dy);
};

// `WindowObject`: the root of the player's window and dialog classes. A window procedure
// (the main window's, or a dialog procedure) turns each message into a call on one of the
// twelve virtual operations below; a class overrides the ones it handles.
#pragma once
#include <ce/messages.h>
#include <ce/windows.h>

class WindowObject {
 public:
  WindowObject() = default;
  virtual ~WindowObject() = default;
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  // Fills the creation parameters before CreateWindowExW (main window only): position and
  // size CW_USEDEFAULT, a visible captioned window with a window edge, no parent.
  virtual bool PreCreate(CREATESTRUCTW& create);
  virtual LRESULT OnCreate(const CREATESTRUCTW& create);
  virtual INT_PTR OnInitDialog();
  // Validates the window.
  virtual void OnPaint();
  virtual LRESULT OnCommand(WORD notification, WORD id, LPARAM lParam);
  virtual void OnLButtonDown(WPARAM flags, LPARAM point);
  virtual void OnLButtonUp(WPARAM flags, LPARAM point);
  virtual void OnMouseMove(WPARAM flags, LPARAM point);
  virtual void OnLButtonDblClk(WPARAM flags, LPARAM point);
  virtual void OnWindowPosChanged(const WINDOWPOS& position);
  virtual void OnTimer(UINT_PTR id);
  // Ends the message loop.
  virtual LRESULT OnClose();

  HWND window = nullptr;  // none until the window exists
};

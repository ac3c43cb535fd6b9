/*
 * Creates and paints the skinned main window from an off-screen back buffer, routes its commands
 * to the player operations and tears down its drawing surfaces on close. OnCreate copies the skin
 * into the back buffer once, restores the stored window place and then calls Startup. Button looks
 * are then copied from the buffer's sprite rows onto its face, and from there to the window DC.
 * OnClose sets closed, which OnCommand checks before doing anything.
 */
#include "shell/main_window.h"

#include <ce/resources.h>
#include <ce/threads.h>

#include "shell/main_window_layout.h"
#include "settings/settings.h"

bool MainWindow::PreCreate(CREATESTRUCTW& create) {
  WindowObject::PreCreate(create);
  create.style = static_cast<LONG>(WS_VISIBLE);
  create.x = create.y = 0;
  create.cx = kWidth;
  create.cy = kHeight;
  create.dwExStyle = 0;
  return true;
}

LRESULT MainWindow::OnCreate(const CREATESTRUCTW& create) {
  createParams = create;

  windowDC = GetWindowDC(window);
  backBuffer = CreateCompatibleDC(windowDC);
  // PreCreate fixes the height at 177, so the bitmap is 177 + 85 = 262 rows: the face, then the
  // sprite rows below it.
  backBufferBitmap = CreateCompatibleBitmap(windowDC, createParams.cx, createParams.cy + (kBufferHeight - kHeight));
  backBufferDefault = SelectObject(backBuffer, backBufferBitmap);

  // The whole skin, face and sprite rows, goes into the back buffer once.
  HDC skinDC = CreateCompatibleDC(windowDC);
  HBITMAP skin = LoadBitmapW(Instance(), MAKEINTRESOURCEW(kSkinBitmap));
  HGDIOBJ skinDefault = SelectObject(skinDC, skin);
  // After this copy the skin bitmap and its DC are no longer needed, so they are released at once.
  BitBlt(backBuffer, 0, 0, kWidth, kBufferHeight, skinDC, 0, 0, SRCCOPY);
  SelectObject(skinDC, skinDefault);
  DeleteDC(skinDC);
  DeleteObject(skin);

  smallIcon = reinterpret_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kIcon), IMAGE_ICON, 16, 16, 0));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));

  const settings::Loaded stored = settings::Load(settings::Access::kCreate);
  if (stored.createdNow) {
    // A first start stores the device that playing would fall back to, so the fallback's
    // warning is left for a setting that was removed or names no device.
    settings::Record firstStart;
    firstStart.deviceName = settings::kFirstDevice;
    settings::Save(firstStart, settings::Access::kExisting);
  }
  // Missing coordinates put the window at the top-left corner.
  const LONG left = stored.record.left.value_or(0), top = stored.record.top.value_or(0);
  const LONG topMost = stored.record.topMost.value_or(0);
  // HWND_TOPMOST takes effect only when the stored flag is set; otherwise SWP_NOZORDER keeps the
  // z-order and the window is only moved.
  SetWindowPos(window, HWND_TOPMOST, left, top, 0, 0, topMost != 0 ? SWP_NOSIZE : SWP_NOSIZE | SWP_NOZORDER);
  // MoveWindowBy adds drag offsets to this tracked position, so it must start at the place
  // actually set.
  windowX = left;
  windowY = top;

  Startup();
  return 0;
}

void MainWindow::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  BitBlt(dc, 0, 0, kWidth, kHeight, backBuffer, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
}

LRESULT MainWindow::OnCommand(WORD, WORD id, LPARAM) {
  // After OnClose every command is ignored, since the drawing surfaces are gone.
  if (closed) return 0;
  switch (id) {
    case IDOK:
    case IDCANCEL:
      Stop();
      OnClose();
      return 1;
    case kPlayCommand:
      // Play arriving as a command waits kPlayCommandDelay, 500 ms, before playing; a press on the
      // play button plays at once.
      Sleep(kPlayCommandDelay);
      Play();
      return 0;
    case kPauseCommand:
      Pause();
      return 0;
    case kStopCommand:
      Stop();
      return 0;
    case kSongEndCommand:
      SongEnded();
      return 0;
    case kPrevious:
      Previous();
      return 0;
    case kNext:
      Next();
      return 0;
    default:
      return 0;
  }
}

void MainWindow::OnWindowPosChanged(const WINDOWPOS& position) {
  windowX = position.x;
  windowY = position.y;
}

LRESULT MainWindow::OnClose() {
  closed = true;
  DestroyIcon(smallIcon);
  smallIcon = nullptr;
  // The bitmap goes with its DC, so closing leaves no drawing surface behind.
  SelectObject(backBuffer, backBufferDefault);
  DeleteDC(backBuffer);
  DeleteObject(backBufferBitmap);
  backBuffer = nullptr;
  backBufferBitmap = nullptr;
  ReleaseDC(window, windowDC);
  windowDC = nullptr;

  RECT place{};
  // The place is read before PostQuitMessage and stored in the settings, which are created if
  // needed.
  if (GetWindowRect(window, &place)) {
    settings::Record position;
    position.left = place.left;
    position.top = place.top;
    settings::Save(position, settings::Access::kCreate);
  }
  PostQuitMessage(0);
  return 0;
}

int* MainWindow::ButtonFlag(WORD id) {
  switch (id) {
    case kPlayCommand: return &playLit;
    case kPauseCommand: return &pauseLit;
    case kStopCommand: return &stopLit;
    case kPrevious: return &previousEnabled;
    case kNext: return &nextEnabled;
    case kRepeat: return &repeat;
    case kRandom: return &random;
    default: return nullptr;
  }
}

void MainWindow::SetButtonState(WORD id, int on) {
  int* flag = ButtonFlag(id);
  if (flag == nullptr) return;
  *flag = on;
  DrawButton(id, true);
}

void MainWindow::DrawButton(WORD id, bool released) {
  const layout::Sprite* sprite = layout::SpriteOf(id);
  if (sprite == nullptr) return;
  const int* flag = ButtonFlag(id);
  // An area without a flag always draws its set look.
  const bool set = flag == nullptr || *flag != 0;
  // The pressed look wins over the flag; a released button takes the set or clear sprite.
  const int sourceX = !released ? sprite->pressedX : set ? sprite->setX : sprite->clearX;
  const int sourceY = !released ? sprite->pressedY : set ? sprite->setY : sprite->clearY;
  // Source and destination are both the back buffer: a sprite from the rows below the face is
  // copied onto the face at the button's place.
  BitBlt(backBuffer, sprite->x, sprite->y, sprite->size, sprite->size, backBuffer, sourceX, sourceY, SRCCOPY);
  ShowFromBackBuffer(sprite->x, sprite->y, sprite->size, sprite->size);
}

void MainWindow::ShowFromBackBuffer(int x, int y, int width, int height) const {
  BitBlt(windowDC, x, y, width, height, backBuffer, x, y, SRCCOPY);
}

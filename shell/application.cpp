/*
 * Starts the program and routes its window messages. Init registers the main window class, claims
 * the single-instance mutex and creates the window with the Application as its creation parameter;
 * Run pumps messages until quit. MainWindowProcedure finds the Application kept with the window at
 * WM_CREATE and hands each handled message to its MainWindow object, leaving the rest to
 * DefWindowProcW.
 */
#include "shell/application.h"

#include <ce/gdi.h>
#include <ce/process.h>
#include <ce/windows.h>

#include "shell/main_window.h"
#include "window_state/window_state.h"

Application::Application(MainWindow& object, HINSTANCE moduleInstance, HINSTANCE previous, LPCWSTR line, int show)
    : windowObject(object),
      instance(moduleInstance),
      previousInstance(previous),
      commandLine(line != nullptr ? line : u""),
      showCommand(show) {
  // The window object reaches its Application through this back-pointer.
  windowObject.application = this;
}

HWND Application::OwnerWindow() const { return windowObject.window; }

int Application::Init() {
  WNDCLASSW windowClass{};
  // CS_DBLCLKS is what makes the window receive the WM_LBUTTONDBLCLK that the procedure routes.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = MainWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = name.c_str();
  if (RegisterClassW(&windowClass) == 0) return kRegisterFailed;

  // The mutex stays held until the process ends: it marks the running instance.
  CreateMutexW(nullptr, TRUE, name.c_str());
  // CreateMutexW still returns a handle when the named mutex exists; only GetLastError reveals a
  // second instance, which then stops before making a window.
  if (GetLastError() == ERROR_ALREADY_EXISTS) return kAlreadyRunning;

  CREATESTRUCTW create{};
  create.hInstance = instance;
  create.lpszClass = name.c_str();
  create.lpszName = name.c_str();
  windowObject.PreCreate(create);
  // Passing this as the creation parameter lets WM_CREATE find the Application before
  // CreateWindowExW returns.
  HWND made = CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName, static_cast<DWORD>(create.style),
                              create.x, create.y, create.cx, create.cy, create.hwndParent, create.hMenu, instance,
                              this);
  if (made == nullptr) return kCreateFailed;
  windowObject.window = made;
  ShowWindow(made, showCommand);
  UpdateWindow(made);
  return 0;
}

int Application::Run() {
  MSG message{};
  // GetMessageW answers 0 for WM_QUIT and -1 on failure; either ends the loop, and the quit
  // message's wParam becomes the exit code.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    Application* application = window_state::KeepWindowState<Application>(window, *create);
    // The handle is stored before OnCreate because CreateWindowExW has not yet returned for Init
    // to store it.
    application->windowObject.window = window;
    return application->windowObject.OnCreate(*create);
  }
  Application* application = window_state::WindowState<Application>(window);
  // Messages that arrive before WM_CREATE find no kept state and take the default handling.
  if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  MainWindow& object = application->windowObject;
  switch (message) {
    case WM_PAINT:
      object.OnPaint();
      return 0;
    case WM_CLOSE:
      // The desktop's close box and the close signals end the program as the exit button
      // does: playback stops and the device is silenced before the window closes.
      object.Stop();
      return object.OnClose();
    case WM_WINDOWPOSCHANGED:
      object.OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_COMMAND:
      // HIWORD is the notification code, and LOWORD is the control or menu identifier.
      return object.OnCommand(HIWORD(wParam), LOWORD(wParam), lParam);
    case WM_MOUSEMOVE:
      object.OnMouseMove(wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      object.OnLButtonDown(wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      object.OnLButtonUp(wParam, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      object.OnLButtonDblClk(wParam, lParam);
      return 0;
    case MainWindow::kMediaMessage:
      object.RunMediaCommands();
      return 0;
    case WM_TIMER:
      object.OnTimer(wParam);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

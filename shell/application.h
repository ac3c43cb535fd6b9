// `Application`: the start-up object. It registers the main window class, refuses a second
// instance, creates the main window and runs the message loop. One lives for the whole run.
#pragma once
#include <string>

#include <ce/messages.h>

class MainWindow;

class Application {
 public:
  // The class name, the window title and the name of the single-instance mutex.
  static constexpr const WCHAR* kName = u"Melodeck v2.00";

  // Failure codes of Init.
  static constexpr int kRegisterFailed = -1;
  static constexpr int kAlreadyRunning = -2;
  static constexpr int kCreateFailed = -3;

  Application(MainWindow& windowObject, HINSTANCE instance, HINSTANCE previousInstance, LPCWSTR commandLine,
              int showCommand);
  virtual ~Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // 0, or one of the failure codes above.
  virtual int Init();
  // Runs the message loop; answers the quit message's wParam.
  virtual int Run();

  // The owner window of the application's modal dialogs and message boxes.
  HWND OwnerWindow() const;

  MainWindow& windowObject;
  const std::u16string name = kName;
  HINSTANCE instance;
  HINSTANCE previousInstance;
  std::u16string commandLine;  // the file to play, or empty
  int showCommand;
};

// The main window class's procedure: routes messages to the application's window object.
LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Running a script on a thread of its own. Each action waits for its time on the layer's
// clock (so the virtual clock drives it too) and then acts through the same input paths as
// the screen. `press` taps the centre of the child window (or caption button) whose text
// matches, so the control reacts as it would to a person's tap. `quit` ends the message loop
// of the thread that started the script, so the program leaves through its own end. `wait`
// looks again every few milliseconds until its condition holds, and the times of the lines
// after it count from then; when it runs out the program ends at once with its own status,
// so the run fails.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "ce/files.h"
#include "ce/text.h"
#include "core/environment.h"
#include "messages/window.h"
#include "script/script.h"

namespace ce::script {
namespace {

constexpr size_t kMaxScriptBytes = 1 << 20;

// The program's start on the layer's clock: scripts count from here.
const DWORD programStart = GetTickCount();

// How often a wait looks again.
constexpr DWORD kWaitStep = 5;

struct Run {
  std::vector<Action> actions;
  DWORD start = 0;  // the script's start, then the end of its latest wait
  Taken taken;
  DWORD owner = 0;  // the thread that started the script
  std::string name;
};

void Report(const std::string& name, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line, message.c_str());
}

void Tap(POINT point) {
  messages::PenDown(point);
  messages::PenUp(point);
}

void Key(const Action& action) {
  if (action.shift) messages::KeyInput(VK_SHIFT, true, 0);
  messages::KeyInput(action.key, true, action.character);
  messages::KeyInput(action.key, false, 0);
  if (action.shift) messages::KeyInput(VK_SHIFT, false, 0);
}

// Window lock held. The first visible descendant, depth first, whose text is `text`.
std::shared_ptr<messages::Window> FindByText(const messages::Window& window, const std::u16string& text) {
  for (HWND handle : window.children) {
    auto child = messages::FindWindowObject(handle);
    if (!child || !child->IsChildWindow() || !(child->style & WS_VISIBLE)) continue;
    if (child->text == text) return child;
    if (auto found = FindByText(*child, text)) return found;
  }
  return nullptr;
}

// Where pressing `text` in the foreground window taps (screen coordinates): a child window
// with that text, else the caption's OK button ("OK") or close box ("×").
bool PressPoint(const std::u16string& text, POINT& point) {
  auto window = messages::FindWindowObject(GetForegroundWindow());
  if (!window) return false;
  std::lock_guard lock(messages::WindowLock());
  if (auto found = FindByText(*window, text)) {
    const POINT surface = messages::SurfaceScreenOrigin(*found);
    const POINT origin = messages::WindowOrigin(*found);
    point = {surface.x + origin.x + (found->rect.right - found->rect.left) / 2,
             surface.y + origin.y + (found->rect.bottom - found->rect.top) / 2};
    return true;
  }
  if ((window->style & WS_CAPTION) != WS_CAPTION) return false;
  messages::Part part = messages::Part::kNone;
  if (text == u"OK" && (window->exStyle & WS_EX_CAPTIONOKBTN)) part = messages::Part::kOkButton;
  if (text == u"×") part = messages::Part::kCloseBox;
  if (part == messages::Part::kNone) return false;
  const POINT centre = messages::CaptionPartCentre(*window, part);
  point = {window->rect.left + centre.x, window->rect.top + centre.y};
  return true;
}

// Waits until the condition holds; ends the program when it does not within kWaitLimit.
void Wait(Run& run, const Action& action) {
  const DWORD begun = GetTickCount();
  while (!Holds(action.condition, run.taken)) {
    if (GetTickCount() - begun >= kWaitLimit) {
      Report(run.name, action.line, "wait: not seen within " + std::to_string(kWaitLimit) + " ms; the run fails");
      std::fflush(stderr);
      std::_Exit(kWaitFailedStatus);
    }
    Sleep(kWaitStep);
  }
  run.start = GetTickCount();
}

void Perform(Run& run, const Action& action) {
  using Kind = Action::Kind;
  switch (action.kind) {
    case Kind::kTap:
      return Tap(action.point);
    case Kind::kDown:
      return messages::PenDown(action.point);
    case Kind::kMove:
      return messages::PenMove(action.point);
    case Kind::kUp:
      return messages::PenUp(action.point);
    case Kind::kKey:
      return Key(action);
    case Kind::kText:
      for (char16_t unit : action.text) messages::CharInput(unit);
      return;
    case Kind::kPress: {
      POINT point;
      if (PressPoint(action.text, point))
        Tap(point);
      else
        Report(run.name, action.line, "press: nothing in the foreground window reads \"" + Utf8FromUtf16(action.text) + "\"");
      return;
    }
    case Kind::kShot:
      if (!SaveScreenPng(action.path)) Report(run.name, action.line, "shot: cannot write " + action.path);
      return;
    case Kind::kClose:
      if (HWND foreground = GetForegroundWindow())
        PostMessageW(foreground, WM_CLOSE, 0, 0);
      else
        Report(run.name, action.line, "close: no foreground window");
      return;
    case Kind::kQuit:
      if (!PostThreadMessageW(run.owner, WM_QUIT, 0, 0)) Report(run.name, action.line, "quit: the program has no message queue");
      return;
    case Kind::kWait:
      return Wait(run, action);
  }
}

DWORD RunActions(LPVOID parameter) {
  std::unique_ptr<Run> run(static_cast<Run*>(parameter));
  for (const Action& action : run->actions) {
    for (DWORD elapsed = GetTickCount() - run->start; elapsed < action.at; elapsed = GetTickCount() - run->start)
      Sleep(action.at - elapsed);
    Perform(*run, action);
  }
  return 0;
}

}  // namespace

void StartFromEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* path = Setting("CE_SCRIPT");
    if (!path || !*path) return;
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) text.clear();
    if (text.empty() || text.size() > kMaxScriptBytes) {
      std::fprintf(stderr, "%s: cannot run this script (missing, empty or over 1 MiB)\n", path);
      return;
    }
    if (HANDLE thread = StartScript(text, programStart, path)) CloseHandle(thread);
  });
}

}  // namespace ce::script

HANDLE ce::StartScript(const std::string& text, DWORD startTick, const std::string& name) {
  std::vector<ce::script::Problem> problems;
  auto run = std::make_unique<ce::script::Run>();
  run->actions = ce::script::Parse(text, problems);
  run->start = startTick;
  // The starting thread's queue exists from here on, so a quit posted to it is never lost.
  MSG none;
  PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);
  run->owner = GetCurrentThreadId();
  run->name = name;
  for (const auto& problem : problems) ce::script::Report(name, problem.line, problem.message + " (line skipped)");
  if (run->actions.empty()) return nullptr;
  HANDLE thread = CreateThread(nullptr, 0, ce::script::RunActions, run.get(), 0, nullptr);
  if (thread) run.release();
  return thread;
}

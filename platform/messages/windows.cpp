// Windows: creation, destruction, the window tree, window longs and text. Every top-level
// window's creation, destruction and change of text is logged (events.h).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "ce/events.h"
#include "ce/text.h"
#include "kernel/handle_table.h"
#include "messages/system_classes.h"
#include "messages/window.h"
#include "screen/screen.h"
#include "script/script.h"

namespace ce::messages {
namespace {

// Maps each HWND number to its Window. It is allocated once and never freed, so it stays usable
// while statics are destroyed at exit.
kernel::HandleTable<Window>& Table() {
  static auto* table = new kernel::HandleTable<Window>;
  return *table;
}

// Answers the window for a handle, or null after setting ERROR_INVALID_WINDOW_HANDLE, so public
// calls can return their failure value at once.
std::shared_ptr<Window> FindOrFail(HWND handle) {
  auto window = FindWindowObject(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Takes the window out of the tree and the table, so its handle goes stale; the DCs it
// handed out go stale with it.
void Unlink(const std::shared_ptr<Window>& window) {
  ForgetInputState(window->handle);
  {
    std::lock_guard lock(WindowLock());
    if (auto parent = FindWindowObject(window->parent)) std::erase(parent->children, window->handle);
    std::erase(TopLevelWindows(), window);
    --window->windowClass->windows;
    // The DCs are retargeted while they are still listed; the list is cleared only afterwards.
    RetargetDCs(*window, true);
    window->dcs.clear();
  }
  // Removed from the table outside WindowLock. From here on FindWindowObject answers null for this
  // handle, so IsWindow turns false.
  Table().Remove(reinterpret_cast<uintptr_t>(window->handle));
  if (!window->IsChildWindow()) screen::Current().WindowsChanged();
}

// The rectangle a new window asks for: a top-level window's default place is the whole
// screen, a child's is empty; sides are limited to what a surface can hold.
RECT InitialRect(bool child, int x, int y, int width, int height) {
  constexpr int kMaxSide = 4096;
  const SIZE screen = child ? SIZE{0, 0} : screen::Current().Size();
  // CW_USEDEFAULT in x places the window at 0,0, and the given y is ignored.
  if (x == CW_USEDEFAULT) x = y = 0;
  // A default width takes the screen's size for both sides, and the given height is ignored. For a
  // child the size used is 0x0, so the child starts empty.
  if (width == CW_USEDEFAULT) {
    width = screen.cx;
    height = screen.cy;
  }
  // Sides are clamped to 0..4096: a width of 5000 becomes 4096 and a negative one becomes 0. x and
  // y are not clamped.
  return gdi::Span(x, y, std::clamp(width, 0, kMaxSide), std::clamp(height, 0, kMaxSide));
}

// WM_DESTROY goes to the window while its children still exist, then the children are
// destroyed, then WM_NCDESTROY goes to the window and its handle goes stale.
void Destroy(const std::shared_ptr<Window>& window) {
  {
    std::lock_guard lock(WindowLock());
    // The flag makes a second call a no-op, for example when a procedure calls DestroyWindow while
    // handling WM_DESTROY, so each message goes out only once.
    if (window->destroying) return;
    window->destroying = true;
  }
  const HWND handle = window->handle;
  if (!window->IsChildWindow()) LogEventFields({u"destroy", HandleText(handle)});
  // No lock is held while the procedure runs. The procedure may call back into calls that take
  // WindowLock, a std::mutex that would deadlock if it were already held.
  CallProcedure(handle, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard lock(WindowLock());
    // The children are copied because destroying each one unlinks it from this window's children
    // vector, which would otherwise change under the loop.
    children = window->children;
  }
  for (HWND child : children) {
    // A child that is already gone is skipped. The recursion sends each child its own WM_DESTROY,
    // destroys its children, then sends its WM_NCDESTROY.
    if (auto object = FindWindowObject(child)) Destroy(object);
  }
  CallProcedure(handle, WM_NCDESTROY, 0, 0);
  Unlink(window);
}

// Reads a window long and, given a value, replaces it; nullopt for an unknown index.
std::optional<LONG_PTR> ExchangeLong(Window& window, int index, std::optional<LONG_PTR> value) {
  // The whole read and replace happens under WindowLock, so another thread sees either the old
  // value or the new one.
  std::lock_guard lock(WindowLock());
  // Pointer fields go through reinterpret_cast and integer fields through static_cast, so one
  // lambda serves every field type. The previous value is read before any write.
  auto exchange = [&](auto& field) -> LONG_PTR {
    using Field = std::remove_reference_t<decltype(field)>;
    LONG_PTR previous;
    if constexpr (std::is_pointer_v<Field>) {
      previous = reinterpret_cast<LONG_PTR>(field);
      if (value) field = reinterpret_cast<Field>(*value);
    } else {
      previous = static_cast<LONG_PTR>(field);
      if (value) field = static_cast<Field>(*value);
    }
    return previous;
  };
  switch (index) {
    case GWLP_WNDPROC:
      return exchange(window.procedure);
    case GWLP_HINSTANCE:
      return exchange(window.instance);
    case GWLP_ID:
      return exchange(window.id);
    case GWL_STYLE:
      return exchange(window.style);
    case GWL_EXSTYLE:
      return exchange(window.exStyle);
    case GWLP_USERDATA:
      return exchange(window.userData);
    default:
      // Other indexes address the extra bytes in 4-byte slots. With cbWndExtra 10 there are 3
      // slots, so indexes 0, 4 and 8 work, while 12, 6 or an unnamed negative index answer
      // nullopt.
      if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= window.extra.size()) return std::nullopt;
      return exchange(window.extra[static_cast<size_t>(index / 4)]);
  }
}

// Shared by the get and set calls: a nullopt value only reads.
LONG_PTR AccessLong(HWND handle, int index, std::optional<LONG_PTR> value) {
  auto window = FindOrFail(handle);
  if (!window) return 0;
  auto previous = ExchangeLong(*window, index, value);
  if (!previous) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);  // so a previous value of 0 reads as success
  return *previous;
}

// A 32-bit window long cannot hold a procedure address on this host.
bool FitsLong(int index) {
  // Only GWL_WNDPROC is refused; every other index passes through, and its answer is truncated to
  // 32 bits.
  if (index != GWL_WNDPROC) return true;
  SetLastError(ERROR_INVALID_INDEX);
  return false;
}


}  // namespace

std::vector<std::shared_ptr<Window>>& TopLevelWindows() {
  static auto* windows = new std::vector<std::shared_ptr<Window>>;
  return *windows;
}

// Guards window fields, the children lists and TopLevelWindows.
std::mutex& WindowLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Looks the handle up in the table; a stale or unknown handle gives null. It takes no WindowLock,
// so it can be called while the lock is held, as ChildWindows does.
std::shared_ptr<Window> FindWindowObject(HWND window) {
  return Table().Lookup(reinterpret_cast<uintptr_t>(window));
}

// Answers only handles that still exist and are child windows, in the order of the parent's
// children list. An unknown parent gives an empty list.
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  auto window = FindWindowObject(parent);
  if (!window) return children;
  std::lock_guard lock(WindowLock());
  for (HWND handle : window->children)
    if (auto child = FindWindowObject(handle); child && child->IsChildWindow()) children.push_back(handle);
  return children;
}

// The procedure pointer is read under the lock and called outside it, so a procedure can replace
// its own GWLP_WNDPROC. A null procedure falls back to DefWindowProcW, and an unknown handle
// answers 0 without calling anything.
LRESULT CallProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = FindWindowObject(handle);
  if (!window) return 0;
  WNDPROC procedure;
  {
    std::lock_guard lock(WindowLock());
    procedure = window->procedure;
  }
  return procedure ? procedure(handle, message, wParam, lParam) : DefWindowProcW(handle, message, wParam, lParam);
}

// Text set before the window is announced is not logged on its own; it appears in the create
// event's title instead. Setting the same text again logs nothing and redraws nothing.
void SetText(Window& window, std::u16string text) {
  bool logged, changed;
  {
    std::lock_guard lock(WindowLock());
    changed = window.text != text;
    logged = window.announced && !window.IsChildWindow() && changed;
    window.text = text;
  }
  if (logged) LogEventFields({u"title", HandleText(window.handle), text});
  if (changed) DrawNonClient(window);
  // The desktop shows a top-level window's caption too.
  if (changed && !window.IsChildWindow()) screen::Current().WindowsChanged();
}

// Copies at most maxChars - 1 characters and always terminates. "Hello world" into 5 chars gives
// "Hell" and answers 4; a maxChars of 1 gives an empty string and answers 0.
int CopyText(Window& window, LPWSTR buffer, int maxChars) {
  if (!buffer || maxChars <= 0) return 0;
  std::lock_guard lock(WindowLock());
  const size_t copied = std::min(window.text.size(), static_cast<size_t>(maxChars) - 1);
  window.text.copy(buffer, copied);
  buffer[copied] = u'\0';
  return static_cast<int>(copied);
}

// Lower-case hex with no prefix or padding: a handle of 0x1a4 gives "1a4". The buffer holds every
// digit of a uintptr_t plus the terminator.
std::u16string HandleText(HWND window) {
  char digits[2 * sizeof(uintptr_t) + 1];
  std::snprintf(digits, sizeof digits, "%" PRIxPTR, reinterpret_cast<uintptr_t>(window));
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

}  // namespace ce::messages

using ce::messages::FindOrFail;
using ce::messages::Window;
using ce::messages::WindowLock;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // A desktop parent makes a top-level window.
  if (parent == GetDesktopWindow()) parent = nullptr;
  // System classes are registered before the lookup, so built-in class names resolve.
  ce::messages::RegisterSystemClasses();
  auto window = std::make_shared<Window>();
  {
    std::lock_guard lock(WindowLock());
    window->windowClass = ce::messages::FindClass(className);
  }
  if (!window->windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  // WS_CHILD needs a parent. A parent that is not a window fails through FindOrFail with
  // ERROR_INVALID_WINDOW_HANDLE.
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto parentWindow = parent ? FindOrFail(parent) : nullptr;
  if (parent && !parentWindow) return nullptr;

  ce::messages::EnsureQueue();
  window->thread = GetCurrentThreadId();
  window->procedure = window->windowClass->info.lpfnWndProc;
  window->parent = parent;
  window->style = style & ~static_cast<DWORD>(WS_VISIBLE);  // shown once created
  window->exStyle = exStyle;
  window->rect = ce::messages::InitialRect((style & WS_CHILD) != 0, x, y, width, height);
  // Only top-level windows get their own surface, sized to the initial rectangle; children have
  // none.
  if (!(style & WS_CHILD)) {
    window->surface = ce::gdi::Surface::Create(window->rect.right - window->rect.left,
                                               window->rect.bottom - window->rect.top);
    if (!window->surface) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  constexpr int kMaxExtraBytes = 1024;
  // cbWndExtra is clamped to 0..1024 and rounded up to 4-byte slots: 6 bytes gives 2 slots, and a
  // negative value gives none.
  window->extra.resize(static_cast<size_t>(std::clamp(window->windowClass->info.cbWndExtra, 0, kMaxExtraBytes) + 3) / 4);
  // A child's menu argument is its ID; other windows start with ID 0.
  window->id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
  window->instance = instance;
  // A zero from Insert is reported as out of memory.
  window->handle = reinterpret_cast<HWND>(ce::messages::Table().Insert(window));
  if (!window->handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const HWND handle = window->handle;
  {
    std::lock_guard lock(WindowLock());
    ++window->windowClass->windows;
    if (parentWindow && !window->IsChildWindow()) parentWindow->children.push_back(handle);
    ce::messages::Restack(window, HWND_TOP, true);
  }

  // The fields follow CREATESTRUCTW order, from lpCreateParams to dwExStyle. The raw x, y, width
  // and height are passed, CW_USEDEFAULT included, not the computed rectangle.
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                       className, exStyle};
  // A zero from WM_NCCREATE cancels creation. Only WM_NCDESTROY is sent, with no WM_DESTROY, and
  // then the window is unlinked.
  if (!ce::messages::CallProcedure(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    ce::messages::CallProcedure(handle, WM_NCDESTROY, 0, 0);
    ce::messages::Unlink(window);
    return nullptr;
  }
  // announced is set only after WM_NCCREATE. The create event therefore carries any title set
  // during WM_NCCREATE, and later changes are logged as title events.
  if (!window->IsChildWindow()) {
    std::u16string title;
    {
      std::lock_guard lock(WindowLock());
      title = window->text;
      window->announced = true;
    }
    ce::LogEventFields({u"create", ce::messages::HandleText(handle), window->windowClass->name, title});
  }
  // A -1 from WM_CREATE runs the full destroy sequence, children included.
  if (ce::messages::CallProcedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    ce::messages::Destroy(window);
    return nullptr;
  }
  if (!window->IsChildWindow()) ce::script::StartFromEnvironment();
  // WM_SIZE gets the client size and WM_MOVE gets the client origin. The origin is in the parent's
  // client coordinates for a child and in screen coordinates otherwise, and each value is cut to
  // 16 bits.
  RECT client;
  POINT origin{0, 0};
  GetClientRect(handle, &client);
  ClientToScreen(handle, &origin);
  if (window->IsChildWindow()) ScreenToClient(parent, &origin);
  SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if ((style & WS_VISIBLE) && IsWindow(handle)) ShowWindow(handle, SW_SHOW);
  // The window may have destroyed itself while it was being created.
  return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND handle) {
  auto window = FindOrFail(handle);
  if (!window) return FALSE;
  // Only the creating thread can destroy a window.
  if (window->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ce::messages::Destroy(window);
  return TRUE;
}

BOOL IsWindow(HWND handle) { return ce::messages::FindWindowObject(handle) != nullptr; }

LONG_PTR GetWindowLongPtrW(HWND window, int index) { return ce::messages::AccessLong(window, index, std::nullopt); }

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  return ce::messages::AccessLong(window, index, value);
}

LONG GetWindowLongW(HWND window, int index) {
  // The value is truncated to LONG. GWL_WNDPROC answers 0 with ERROR_INVALID_INDEX.
  return ce::messages::FitsLong(index) ? static_cast<LONG>(GetWindowLongPtrW(window, index)) : 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  return ce::messages::FitsLong(index) ? static_cast<LONG>(SetWindowLongPtrW(window, index, value)) : 0;
}

HWND GetParent(HWND handle) {
  auto window = FindOrFail(handle);
  if (!window) return nullptr;
  std::lock_guard lock(WindowLock());
  // A child window answers its parent, a pop-up its owner, any other window none.
  return (window->style & (WS_CHILD | WS_POPUP)) ? window->parent : nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::lock_guard lock(WindowLock());
  const auto& windows = ce::messages::TopLevelWindows();
  // The newest window first, as it lies on top.
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    const bool classMatches = !className || ce::messages::ClassMatches(*(*window)->windowClass, className);
    // A null class or name matches any window, and names compare without regard to case.
    const bool nameMatches = !windowName || _wcsicmp(windowName, (*window)->text.c_str()) == 0;
    if (classMatches && nameMatches) return (*window)->handle;
  }
  return nullptr;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!FindOrFail(window)) return FALSE;
  // Sent as WM_SETTEXT, so the procedure decides what happens, and its answer becomes the result.
  return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// A window of this thread answers through its procedure; another thread's window is read
// directly, so the caller never waits on a busy thread.
int GetWindowTextW(HWND handle, LPWSTR text, int maxChars) {
  auto window = FindOrFail(handle);
  if (!window || !text || maxChars <= 0) return 0;
  if (window->thread != GetCurrentThreadId()) return ce::messages::CopyText(*window, text, maxChars);
  return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(maxChars), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND handle) {
  auto window = FindOrFail(handle);
  if (!window) return 0;
  // Same split as GetWindowTextW: this thread asks the procedure, while another thread reads the
  // stored text under the lock.
  if (window->thread == GetCurrentThreadId()) return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
  std::lock_guard lock(WindowLock());
  return static_cast<int>(window->text.size());
}

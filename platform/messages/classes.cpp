// Window classes, by name (compared without regard to case) or by atom.
#include <algorithm>

#include "ce/text.h"
#include "messages/window.h"

namespace ce::messages {
namespace {

// Atoms are handed out upward from here, one for each registration.
constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxClassName = 255;

// Window lock held.
std::vector<std::shared_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
  return *classes;
}

// A pointer value of 0xFFFF or less is taken as an atom, not as a string.
bool IsAtom(LPCWSTR nameOrAtom) { return reinterpret_cast<uintptr_t>(nameOrAtom) <= 0xFFFF; }

}  // namespace

bool ClassMatches(const WindowClass& windowClass, LPCWSTR nameOrAtom) {
  // Atoms compare by number, and names compare without regard to case, so "Edit" and "EDIT" match.
  if (IsAtom(nameOrAtom)) return windowClass.atom == reinterpret_cast<uintptr_t>(nameOrAtom);
  return _wcsicmp(windowClass.name.c_str(), nameOrAtom) == 0;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  auto& classes = Classes();
  auto found = std::find_if(classes.begin(), classes.end(),
                            [&](const auto& windowClass) { return ClassMatches(*windowClass, nameOrAtom); });
  return found == classes.end() ? nullptr : *found;
}

}  // namespace ce::messages

using ce::messages::WindowLock;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  // Rejects a null class, a missing procedure, a name that is an atom or empty, and names longer
  // than 255 characters.
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      ce::messages::IsAtom(windowClass->lpszClassName) || !*windowClass->lpszClassName ||
      wcslen(windowClass->lpszClassName) > ce::messages::kMaxClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(WindowLock());
  // The duplicate check and the insert happen under the same lock, so two registrations of one
  // name cannot both succeed.
  if (ce::messages::FindClass(windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  static ATOM nextAtom = ce::messages::kFirstAtom;
  // nextAtom is 16 bits wide: after 0xFFFF it wraps to 0, and every later registration fails here.
  if (nextAtom == 0) {  // every atom handed out
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto registered = std::make_shared<ce::messages::WindowClass>();
  registered->atom = nextAtom++;
  registered->name = windowClass->lpszClassName;
  registered->info = *windowClass;
  // The name is kept in `name`; the caller's string pointers are cleared from the stored copy.
  registered->info.lpszClassName = nullptr;
  registered->info.lpszMenuName = nullptr;
  ce::messages::Classes().push_back(registered);
  return registered->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard lock(WindowLock());
  auto windowClass = ce::messages::FindClass(className);
  if (!windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class still in use by windows stays registered.
  if (windowClass->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(ce::messages::Classes(), windowClass);
  return TRUE;
}

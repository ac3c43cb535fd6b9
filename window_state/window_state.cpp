/*
 * Runs dialog templates from the module's resources modally, and puts hooks in front of controls'
 * window procedures. Each hook's Subclass object lives in the control's user-data slot until
 * WM_NCDESTROY, which restores the old procedure and frees it.
 */
#include "window_state/window_state.h"

#include <ce/resources.h>

#include <memory>

namespace window_state {

INT_PTR RunModalDialog(HINSTANCE instance, int resource, HWND owner, DLGPROC procedure, void* state) {
  const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resource), RT_DIALOG);
  const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  // Answers -1 when the template is not found or cannot be loaded.
  if (!loaded) return -1;
  return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), owner, procedure,
                                 reinterpret_cast<LPARAM>(state));
}

bool Subclass::Install(HWND control, Hook hook) {
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
  if (previous == nullptr) return false;
  auto* subclass = new Subclass(previous, std::move(hook));
  // The slot is filled before the procedure is swapped, so Procedure finds its object from the
  // first message.
  SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(subclass));
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  return true;
}

LRESULT Subclass::PassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const {
  return CallWindowProcW(previous_, control, message, wParam, lParam);
}

LRESULT Subclass::Procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* subclass = reinterpret_cast<Subclass*>(GetWindowLongPtrW(control, GWLP_USERDATA));
  if (message != WM_NCDESTROY) return subclass->hook_(*subclass, control, message, wParam, lParam);
  // The last message: the control's own procedure ends its life, then the hook goes.
  const std::unique_ptr<Subclass> ending(subclass);
  // The subclass is freed only when `ending` leaves scope, after PassOn has used `previous_`.
  SetWindowLongPtrW(control, GWLP_USERDATA, 0);
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass->previous_));
  return subclass->PassOn(control, message, wParam, lParam);
}

}  // namespace window_state

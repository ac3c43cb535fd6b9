// A dialog of the player, of class `Base`, driven from inside its own modal loop: once it is
// up, a timer runs `whileOpen` on it; whatever that leaves open is then closed by its
// cancel button (IDCANCEL).
#pragma once
#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/windows.h>

#include <functional>

template <class Base>
class Driven : public Base {
 public:
  std::function<void(Driven&)> whileOpen;

  INT_PTR OnInitDialog() override {
    const INT_PTR answer = Base::OnInitDialog();
    driven_ = this;
    SetTimer(this->window, 1, 1, Fire);
    return answer;
  }

 private:
  static void Fire(HWND dialog, UINT, UINT_PTR id, DWORD) {
    KillTimer(dialog, id);
    if (driven_->whileOpen) driven_->whileOpen(*driven_);
    // An ended dialog is hidden until its loop lets it go.
    if (IsWindowVisible(dialog)) SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
  }
  static inline Driven* driven_ = nullptr;
};

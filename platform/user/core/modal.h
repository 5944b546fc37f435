// What a modal window (dialog box or message box) takes from the windows
// behind it while it runs, and gives back afterwards, in Wine's order: the
// owner's top-level window is disabled (WM_ENABLE), a dialog box is built,
// and the keyboard focus leaves the owner (EN_KILLFOCUS); at the end the
// owner is enabled again, the focus leaves the modal window, then returns
// (EN_SETFOCUS).
#pragma once

#include <windows.h>

namespace qvu {

class ModalScope {
 public:
  // Records where the focus is now; call before the modal window exists.
  explicit ModalScope(HWND owner);
  // Disables the owner (once); returns it, or NULL when nothing was disabled.
  HWND DisableOwner();
  // Disables the owner and takes the focus away unless it is inside `modal`.
  void Enter(HWND modal);
  // Enables the owner, takes the focus out of `modal`, restores the focus.
  void Leave(HWND modal);

 private:
  HWND ownerRoot_;
  HWND savedFocus_;
  bool disabledOwner_ = false;
};

}  // namespace qvu

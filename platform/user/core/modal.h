// What a modal window (dialog box or message box) takes from the windows
// behind it while it runs, and gives back afterwards: the owner's top-level
// window is disabled and the keyboard focus leaves it (EN_KILLFOCUS), then
// the owner is enabled again and the focus returns (EN_SETFOCUS), as
// Windows' activation does.
#pragma once

#include <windows.h>

namespace qvu {

class ModalScope {
 public:
  // Records where the focus is now; call before the modal window exists.
  explicit ModalScope(HWND owner);
  // Disables the owner and takes the focus away unless it is inside `modal`.
  void Enter(HWND modal);
  // Takes the focus out of `modal`, enables the owner, restores the focus.
  void Leave(HWND modal);

 private:
  HWND ownerRoot_;
  HWND savedFocus_;
  bool disabledOwner_ = false;
};

}  // namespace qvu

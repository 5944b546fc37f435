/*
 * Disables the owner's top-level window and moves the focus away while a modal window runs, then
 * reverses both on Leave.
 */
#include "core/modal.h"

#include "core/window.h"

namespace qvu {

ModalScope::ModalScope(HWND owner) : ownerRoot_(RootOf(owner)), savedFocus_(GetFocus()) {}

HWND ModalScope::DisableOwner() {
  // An owner already disabled is not recorded, so Leave keeps it disabled.
  if (!disabledOwner_ && ownerRoot_ && IsWindowEnabled(ownerRoot_)) {
    EnableWindow(ownerRoot_, FALSE);
    disabledOwner_ = true;
  }
  return disabledOwner_ ? ownerRoot_ : nullptr;
}

void ModalScope::Enter(HWND modal) {
  DisableOwner();
  HWND focus = GetFocus();
  if (focus && !(modal && IsInside(focus, modal))) SetFocus(nullptr);
}

void ModalScope::Leave(HWND modal) {
  if (disabledOwner_ && IsWindow(ownerRoot_)) EnableWindow(ownerRoot_, TRUE);
  disabledOwner_ = false;
  HWND focus = GetFocus();
  if (modal && focus && IsInside(focus, modal)) SetFocus(nullptr);
  // Needs the owner enabled above, else EnabledChain fails; focus a handler has placed meanwhile
  // is kept.
  if (savedFocus_ && IsWindow(savedFocus_) && EnabledChain(RootOf(savedFocus_)) &&
      GetFocus() == nullptr)
    SetFocus(savedFocus_);
}

}  // namespace qvu

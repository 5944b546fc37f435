#include "core/modal.h"

#include "core/window.h"

namespace qvu {

ModalScope::ModalScope(HWND owner) : ownerRoot_(RootOf(owner)), savedFocus_(GetFocus()) {}

void ModalScope::Enter(HWND modal) {
  if (ownerRoot_ && IsWindowEnabled(ownerRoot_)) {
    EnableWindow(ownerRoot_, FALSE);
    disabledOwner_ = true;
  }
  HWND focus = GetFocus();
  if (focus && !(modal && IsInside(focus, modal))) SetFocus(nullptr);
}

void ModalScope::Leave(HWND modal) {
  HWND focus = GetFocus();
  if (modal && focus && IsInside(focus, modal)) SetFocus(nullptr);
  if (disabledOwner_ && IsWindow(ownerRoot_)) EnableWindow(ownerRoot_, TRUE);
  disabledOwner_ = false;
  if (savedFocus_ && IsWindow(savedFocus_) && EnabledChain(RootOf(savedFocus_)) &&
      GetFocus() == nullptr)
    SetFocus(savedFocus_);
}

}  // namespace qvu

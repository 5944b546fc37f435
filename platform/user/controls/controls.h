// What the user-input layer asks of the built-in controls beyond their
// messages: the user's own edits, clicks and choices. Callers have checked
// that the user may act on the control; each call sends the control's
// notifications to its parent, synchronously.
#pragma once

#include <windows.h>

#include <string>

namespace qvu {

struct Window;

// Replaces the edit's selection with `text` as one user change (EN_UPDATE,
// EN_CHANGE), within the edit's limit (EN_MAXTEXT when cut or refused).
// Nothing happens when both the selection and `text` are empty.
void EditUserReplace(HWND edit, const std::string &text);
void EditSelectAll(HWND edit);

// A click: auto check boxes advance, auto radio buttons take the mark from
// their group, then BN_CLICKED.
void ButtonUserClick(HWND button);
bool IsButtonType(const Window &w, unsigned type);
bool IsPushButton(const Window &w);
bool IsGroupBox(const Window &w);

// The user picks an entry (CBN_SELCHANGE).
void ComboUserChoose(HWND combo, int index);

}  // namespace qvu

// MessageBoxA on the screen: a small modal window of our own (fl_alert()
// can be neither placed nor titled well enough), centred on its owner's
// window, or on the screen when the owner is not mapped. It shows the
// MB_ICON* picture, the text as is (no "&" prefixes) and the MB_ type's
// buttons; the MB_DEFBUTTONn button is the default. Enter answers with
// the focused button; Escape and the close box answer IDCANCEL where the
// box has a Cancel button, IDOK for a lone OK, and do nothing otherwise.
#pragma once

#include <windows.h>

namespace qvfltk {

int ShowMessageBox(HWND owner, const char *text, const char *caption, UINT type);

// The buttons of an MB_ type (MB_TYPEMASK bits), at most 3; 0 for unknown
// types. Exposed for tests.
int MessageButtons(UINT type, int ids[3]);
// The answer of Escape and the close box, 0 when they do nothing.
int MessageEscapeAnswer(UINT type);
// A button's caption, e.g. "OK", "&Retry".
const char *MessageButtonText(int id);

}  // namespace qvfltk

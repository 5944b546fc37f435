// Hand-written dialog templates for the conformance tests, as the resource
// compiler would emit them (styles with defaults applied, dialog units).
#pragma once

#include "resource_table.h"

namespace uitest {

// Id 500, with a close box. Controls in template order:
//   static -1; edits 1001, 1002, 1003 (read-only, "fixed"), 1004 (disabled,
//   "off"); check boxes 1010 (auto), 1011 (auto, push-like), 1012 (manual),
//   1013 (auto 3-state); radio group 1020-1022 (auto, WS_GROUP at 1020);
//   radio group 1023-1024 (auto, push-like, WS_GROUP at 1023); group box -1
//   (WS_GROUP); combo boxes 1030 (drop-down list), 1031 (sorted); push
//   button 1040 "Apply"; default push button 1 "OK"; push button 2 "Cancel".
extern const QvDialogTemplate kControlsDialog;

// Id 501, no close box, no default push button: edit 1001, buttons 1, 2.
extern const QvDialogTemplate kPlainDialog;

// Id 502, with a close box: only statics (no tab stop), no buttons.
extern const QvDialogTemplate kStaticsDialog;

// Id 503, with a close box: edit 1001, default push button 1, button 2.
extern const QvDialogTemplate kNestedDialog;

// Id 504, with a close box: edit 1001, default push buttons 1050 "Read" and
// 1051 "Write" (both BS_DEFPUSHBUTTON in the template), push button 2.
extern const QvDialogTemplate kTwoDefaultsDialog;

}  // namespace uitest

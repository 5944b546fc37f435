// The resource compiler keeps its own table of the style and id names a
// script may use; every one of them that <windows.h> owes to winuser.h must
// exist here with the same value.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "rc_constants.h"

namespace {

// Each X(name) stands for one constant, and the macro given as X decides what becomes of it. A
// name the headers do not define stops the build at kOurs instead of failing a test. Every line
// but the last must end in a backslash, and a // comment inside would swallow the lines after it.
// Order does not matter, and names that share a value, such as WS_TILED and WS_OVERLAPPED (both
// 0), may stand together, since lookups go by name.
#define QV_USER_NAMES(X)                                                                                                                                  \
  X(WS_OVERLAPPED)                                                                                                                                        \
  X(WS_POPUP) X(WS_CHILD) X(WS_MINIMIZE) X(WS_VISIBLE) X(WS_DISABLED) X(WS_CLIPSIBLINGS) X(WS_CLIPCHILDREN) X(                                            \
      WS_MAXIMIZE) X(WS_CAPTION) X(WS_BORDER) X(WS_DLGFRAME) X(WS_VSCROLL) X(WS_HSCROLL) X(WS_SYSMENU)                                                    \
      X(WS_THICKFRAME) X(WS_GROUP) X(WS_TABSTOP) X(WS_MINIMIZEBOX) X(WS_MAXIMIZEBOX) X(WS_TILED) X(                                                       \
          WS_ICONIC) X(WS_SIZEBOX) X(WS_OVERLAPPEDWINDOW) X(WS_TILEDWINDOW) X(WS_POPUPWINDOW)                                                             \
          X(WS_CHILDWINDOW) X(WS_EX_DLGMODALFRAME) X(WS_EX_NOPARENTNOTIFY) X(WS_EX_TOPMOST) X(WS_EX_ACCEPTFILES) X(                                       \
              WS_EX_TRANSPARENT) X(WS_EX_MDICHILD) X(WS_EX_TOOLWINDOW) X(WS_EX_WINDOWEDGE) X(WS_EX_CLIENTEDGE) X(WS_EX_CONTEXTHELP)                       \
              X(WS_EX_RIGHT) X(WS_EX_LEFT) X(WS_EX_RTLREADING) X(WS_EX_LTRREADING) X(WS_EX_LEFTSCROLLBAR) X(WS_EX_RIGHTSCROLLBAR) X(                      \
                  WS_EX_CONTROLPARENT) X(WS_EX_STATICEDGE) X(WS_EX_APPWINDOW) X(WS_EX_OVERLAPPEDWINDOW) X(WS_EX_PALETTEWINDOW)                            \
                  X(WS_EX_LAYERED) X(WS_EX_NOINHERITLAYOUT) X(WS_EX_LAYOUTRTL) X(WS_EX_COMPOSITED) X(WS_EX_NOACTIVATE) X(                                 \
                      DS_ABSALIGN) X(DS_SYSMODAL) X(DS_3DLOOK) X(DS_FIXEDSYS) X(DS_NOFAILCREATE) X(DS_LOCALEDIT)                                          \
                      X(DS_SETFONT) X(DS_MODALFRAME) X(DS_NOIDLEMSG) X(DS_SETFOREGROUND) X(DS_CONTROL) X(                                                 \
                          DS_CENTER) X(DS_CENTERMOUSE) X(DS_CONTEXTHELP) X(DS_SHELLFONT) X(ES_LEFT)                                                       \
                          X(ES_CENTER) X(ES_RIGHT) X(ES_MULTILINE) X(ES_UPPERCASE) X(ES_LOWERCASE) X(                                                     \
                              ES_PASSWORD) X(ES_AUTOVSCROLL) X(ES_AUTOHSCROLL) X(ES_NOHIDESEL) X(ES_OEMCONVERT) X(ES_READONLY)                            \
                              X(ES_WANTRETURN) X(ES_NUMBER) X(BS_PUSHBUTTON) X(BS_DEFPUSHBUTTON) X(BS_CHECKBOX) X(                                        \
                                  BS_AUTOCHECKBOX) X(BS_RADIOBUTTON) X(BS_3STATE) X(BS_AUTO3STATE) X(BS_GROUPBOX)                                         \
                                  X(BS_USERBUTTON) X(BS_AUTORADIOBUTTON) X(BS_PUSHBOX) X(BS_OWNERDRAW) X(BS_TYPEMASK) X(BS_LEFTTEXT) X(BS_RIGHTBUTTON) X( \
                                      BS_TEXT) X(BS_ICON) X(BS_BITMAP) X(BS_LEFT) X(BS_RIGHT) X(BS_CENTER) X(BS_TOP)                                      \
                                      X(BS_BOTTOM) X(BS_VCENTER) X(BS_PUSHLIKE) X(BS_MULTILINE) X(BS_NOTIFY) X(                                           \
                                          BS_FLAT) X(SS_LEFT) X(SS_CENTER) X(SS_RIGHT)                                                                    \
                                          X(SS_ICON) X(SS_BLACKRECT) X(SS_GRAYRECT) X(SS_WHITERECT) X(                                                    \
                                              SS_BLACKFRAME) X(SS_GRAYFRAME) X(SS_WHITEFRAME) X(SS_USERITEM)                                              \
                                              X(SS_SIMPLE) X(SS_LEFTNOWORDWRAP) X(SS_OWNERDRAW) X(                                                        \
                                                  SS_BITMAP) X(SS_ENHMETAFILE) X(SS_ETCHEDHORZ) X(SS_ETCHEDVERT)                                          \
                                                  X(SS_ETCHEDFRAME) X(SS_TYPEMASK) X(SS_REALSIZECONTROL) X(SS_NOPREFIX) X(                                \
                                                      SS_NOTIFY) X(SS_CENTERIMAGE) X(SS_RIGHTJUST) X(SS_REALSIZEIMAGE)                                    \
                                                      X(SS_SUNKEN) X(SS_EDITCONTROL) X(SS_ENDELLIPSIS) X(                                                 \
                                                          SS_PATHELLIPSIS) X(SS_WORDELLIPSIS) X(SS_ELLIPSISMASK)                                          \
                                                          X(CBS_SIMPLE) X(CBS_DROPDOWN) X(CBS_DROPDOWNLIST) X(                                            \
                                                              CBS_OWNERDRAWFIXED) X(CBS_OWNERDRAWVARIABLE)                                                \
                                                              X(CBS_AUTOHSCROLL) X(CBS_OEMCONVERT) X(CBS_SORT) X(                                         \
                                                                  CBS_HASSTRINGS) X(CBS_NOINTEGRALHEIGHT) X(CBS_DISABLENOSCROLL)                          \
                                                                  X(CBS_UPPERCASE) X(CBS_LOWERCASE) X(                                                    \
                                                                      LBS_NOTIFY) X(LBS_SORT) X(LBS_NOREDRAW)                                             \
                                                                      X(LBS_MULTIPLESEL) X(LBS_OWNERDRAWFIXED) X(                                         \
                                                                          LBS_OWNERDRAWVARIABLE) X(LBS_HASSTRINGS)                                        \
                                                                          X(LBS_USETABSTOPS) X(LBS_NOINTEGRALHEIGHT) X(                                   \
                                                                              LBS_MULTICOLUMN) X(LBS_WANTKEYBOARDINPUT)                                   \
                                                                              X(LBS_EXTENDEDSEL) X(                                                       \
                                                                                  LBS_DISABLENOSCROLL) X(LBS_NODATA)                                      \
                                                                                  X(LBS_NOSEL) X(LBS_COMBOBOX) X(LBS_STANDARD) X(SBS_HORZ) X(             \
                                                                                      SBS_VERT) X(SBS_TOPALIGN)                                           \
                                                                                      X(SBS_LEFTALIGN) X(                                                 \
                                                                                          SBS_BOTTOMALIGN) X(SBS_RIGHTALIGN)                              \
                                                                                          X(SBS_SIZEBOXTOPLEFTALIGN) X(                                   \
                                                                                              SBS_SIZEBOXBOTTOMRIGHTALIGN)                                \
                                                                                              X(SBS_SIZEBOX) X(SBS_SIZEGRIP) X(                           \
                                                                                                  IDOK) X(IDCANCEL)                                       \
                                                                                                  X(IDABORT) X(                                           \
                                                                                                      IDRETRY) X(IDIGNORE)                                \
                                                                                                      X(IDYES) X(                                         \
                                                                                                          IDNO) X(IDCLOSE)                                \
                                                                                                          X(IDHELP) X(                                    \
                                                                                                              IDTRYAGAIN)                                 \
                                                                                                              X(IDCONTINUE)                               \
                                                                                                                  X(CREATEPROCESS_MANIFEST_RESOURCE_ID)

struct Name {
  const char *name;
  // Unsigned because styles use the top bit: WS_POPUP is 0x80000000, which is 2147483648 here but
  // would be negative as a 32-bit int. Both tests cast the resource compiler's value the same way,
  // so its signedness cannot cause a mismatch.
  uint32_t value;
};

// #n takes the name as written, before the preprocessor replaces it, while the cast sees the
// constant itself: IDOK becomes {"IDOK", 1}. Passing n through another macro first would replace
// it too early and store the text of the value instead. The cast does not accept pointers, so a
// constant defined as one would not compile. The comma at the end belongs to the entry, which lets
// the rows follow each other in the list without separators.
#define QV_ENTRY(n) {#n, static_cast<uint32_t>(n)},
// RT_MANIFEST is written out by hand: in the usual Windows headers it is MAKEINTRESOURCE(24), a
// pointer that the cast in QV_ENTRY cannot take. The 24 is thus a separate copy of the number, and
// the second test compares it with the resource compiler's.
const Name kOurs[] = {QV_USER_NAMES(QV_ENTRY){"RT_MANIFEST", 24}};
#undef QV_ENTRY

// Finds a row by its exact, case-sensitive name. The result points into kOurs, which lives as long
// as the program, so callers neither copy nor free it; nullptr means the name is not in the list,
// and callers must check for that before reading the value.
const Name *Ours(const char *name) {
  for (const Name &n : kOurs)
    if (strcmp(n.name, name) == 0) return &n;
  return nullptr;
}

// Language ids come from winnt.h, not from the user-interface header.
bool KernelName(const std::string &name) {
  // rfind with position 0 can match only at the very start, so each test asks whether the name
  // begins with the prefix. Both are needed: in SUBLANG_DEFAULT the text LANG_ starts at index 3,
  // which the first test does not see. A name that merely contains LANG_ further in is not
  // skipped.
  return name.rfind("LANG_", 0) == 0 || name.rfind("SUBLANG_", 0) == 0;
}

// Goes from the resource compiler's table to kOurs and so finds names missing from the list above;
// the next test goes the other way and finds names the resource compiler lacks.
TEST(StyleNames, EveryResourceCompilerNameHasOurValue) {
  for (size_t i = 0; i < kRcConstantCount; ++i) {
    const RcConstant &c = kRcConstants[i];
    // Names the table does not expect from <windows.h> are passed over along with the language
    // ids, because kOurs has no duty to hold them.
    if (!c.inWindowsH || KernelName(c.name)) continue;
    const Name *ours = Ours(c.name);
    // The pointer is read next, so a missing name has to end the test here; names later in the
    // table are then not looked at until it is added. A wrong value, in contrast, lets the loop go
    // on.
    ASSERT_NE(ours, nullptr) << c.name << " is missing from winuser.h";
    EXPECT_EQ(ours->value, static_cast<uint32_t>(c.value)) << c.name;
  }
}

// Neither inWindowsH nor KernelName plays a part in this direction: every row of kOurs,
// RT_MANIFEST included, must be found. A constant added to QV_USER_NAMES therefore needs an entry
// in the resource compiler's table as well.
TEST(StyleNames, OurNamesAreKnownToTheResourceCompiler) {
  for (const Name &n : kOurs) {
    const RcConstant *c = FindRcConstant(n.name);
    ASSERT_NE(c, nullptr) << n.name << " is unknown to the resource compiler";
    // For a composite style the whole combination is compared: the parts of WS_OVERLAPPEDWINDOW,
    // 0x00C00000, 0x00080000, 0x00040000, 0x00020000 and 0x00010000, make 0x00CF0000, so one bit
    // missing on either side fails.
    EXPECT_EQ(static_cast<uint32_t>(c->value), n.value) << n.name;
  }
}

}  // namespace

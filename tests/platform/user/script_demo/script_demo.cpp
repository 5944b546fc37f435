// A small Win32 program for the script driver's end-to-end tests: a dialog
// whose handlers do what the real programs do (an EN_UPDATE handler that
// writes another edit, enabling, message boxes, a nested dialog), with its
// resources written by hand as the resource compiler would emit them.
#include <windows.h>

#include <stdlib.h>

#include <initializer_list>

#include "resource_table.h"  // the tables the resource compiler would emit

namespace {

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr uint32_t kButton = kChild | WS_TABSTOP;
constexpr uint32_t kDialog = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;

// Columns are class, text, id, style, extended style, then x, y, width and height in dialog units.
// The ids are the ones DemoDlgProc switches on, so a change here needs one there.
const QvControlTemplate kMainControls[] = {
    {"STATIC", "Value (hex):", -1, kChild | SS_LEFT, 0, 7, 9, 40, 8},
    {"EDIT", "", 1001, kEdit, 0, 50, 7, 50, 14},
    {"EDIT", "", 1002, kEdit | ES_READONLY, 0, 105, 7, 60, 14},
    {"BUTTON", "Extra", 1010, kButton | BS_AUTOCHECKBOX, 0, 7, 28, 40, 10},
    {"EDIT", "", 1003, kEdit | WS_DISABLED, 0, 50, 26, 80, 14},
    {"BUTTON", "Left", 1020, kButton | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 45, 40, 10},
    {"BUTTON", "Right", 1021, kChild | BS_AUTORADIOBUTTON, 0, 50, 45, 40, 10},
    {"COMBOBOX", "", 1030, kButton | WS_GROUP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 7, 60,
     80, 50},
    {"BUTTON", "Warn", 1040, kButton | BS_PUSHBUTTON, 0, 7, 80, 40, 14},
    {"BUTTON", "More...", 1041, kButton | BS_PUSHBUTTON, 0, 50, 80, 40, 14},
    {"BUTTON", "OK", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 95, 80, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton | BS_PUSHBUTTON, 0, 140, 80, 40, 14},
};

const QvControlTemplate kMoreControls[] = {
    {"EDIT", "", 2001, kEdit, 0, 7, 7, 80, 14},
    {"BUTTON", "OK", IDOK, kButton | BS_DEFPUSHBUTTON, 0, 7, 26, 40, 14},
};

// 600 is the main dialog opened by WinMain and 601 the one opened from it. The control counts come
// from the arrays, so adding a control needs no change here.
const QvDialogTemplate kDialogs[] = {
    {600, "Script demo", "MS Sans Serif", 8, kDialog | WS_SYSMENU, 0, 0, 0, 190, 100, kMainControls,
     sizeof kMainControls / sizeof kMainControls[0]},
    {601, "More", "MS Sans Serif", 8, kDialog | WS_SYSMENU, 0, 10, 10, 100, 46, kMoreControls,
     sizeof kMoreControls / sizeof kMoreControls[0]},
};

// WinMain loads 103 as the window title and 109 as the window class name.
const QvStringTemplate kStrings[] = {{103, "scriptdemo"}, {109, "SCRIPTDEMO"}};

// As resource.h would #define them; the script may use them for the numbers.
const QvResourceName kNames[] = {{"IDC_EXTRA", 1010}, {"IDC_MORE_TEXT", 2001}};

// The counts of 2 are written out by hand and must follow the arrays above.
const QvResourceTable kResources = {"script_demo.rc", kDialogs, 2,      kStrings, 2, nullptr, 0,
                                    nullptr,          0,        kNames, 2};

// The constructor runs during static initialization, so the tables are registered before WinMain
// loads its first string. Only a pointer is passed, to a table that lives as long as the program.
struct Registration {
  Registration() { QvRegisterResources(&kResources); }
} g_registration;

// Set first thing in WinMain, for the nested dialog that DemoDlgProc opens.
HINSTANCE g_instance;

// OK and Cancel both show the typed text and then close. The template has no Cancel button, but
// IDCANCEL also comes from the Escape key and the close box.
INT_PTR CALLBACK MoreDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    char text[80];
    GetDlgItemTextA(dialog, 2001, text, sizeof text);
    // Blocks until the box is dismissed; only then does the dialog end, with the id of the command
    // as its result.
    MessageBoxA(dialog, text, "More", MB_OK);
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// Edit 1001 is mirrored as a decimal number in 1002, check box 1010 enables edit 1003, and the
// buttons open a message box or the nested dialog. Returning FALSE leaves a message to the default
// handling.
INT_PTR CALLBACK DemoDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    // The combo box has CBS_SORT, so the list reads alpha, Beta, Gamma whatever the order here.
    for (const char *item : {"Gamma", "alpha", "Beta"})
      SendDlgItemMessageA(dialog, 1030, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    CheckRadioButton(dialog, 1020, 1021, 1020);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wp)) {
    case 1001:
      // Edits send other notifications through the same command, so the code has to be checked
      // before converting.
      if (HIWORD(wp) == EN_UPDATE) {
        char text[80], shown[16];
        GetDlgItemTextA(dialog, 1001, text, sizeof text);
        // strtoul stops at the first character that is no hex digit: "ff" shows 255, "12zz" shows
        // 18 and an empty edit 0. A DWORD has at most ten digits, which fit in `shown`.
        wsprintfA(shown, "%lu", static_cast<DWORD>(strtoul(text, nullptr, 16)));
        SetDlgItemTextA(dialog, 1002, shown);
      }
      return TRUE;
    case 1010:
      // Reads the state the automatic check box has already switched to, so the edit follows the
      // new state.
      EnableWindow(GetDlgItem(dialog, 1003), IsDlgButtonChecked(dialog, 1010) == BST_CHECKED);
      return TRUE;
    case 1040:
      MessageBoxA(dialog, "Careful \"now\"\n\tsecond line", "Demo", MB_ICONWARNING);
      return TRUE;
    case 1041:
      // Runs its own modal loop and returns once the nested dialog has ended; its result is not
      // used.
      DialogBoxParamA(g_instance, MAKEINTRESOURCEA(601), dialog, MoreDlgProc, 0);
      return TRUE;
    case IDOK:
      EndDialog(dialog, 7);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// Handles only destruction, by posting the quit message; the rest goes to the default procedure.
LRESULT CALLBACK MainWndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, msg, wp, lp);
}

}  // namespace

// Registers a class, creates a main window that stays hidden and runs the dialog. There is no
// message loop here, because DialogBoxParamA pumps messages itself until EndDialog; the program
// then exits with 0 whichever button was used.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  g_instance = instance;
  char title[100], cls[100];
  LoadStringA(instance, 103, title, sizeof title);
  LoadStringA(instance, 109, cls, sizeof cls);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = MainWndProc;
  wc.hInstance = instance;
  // The same loaded string must serve for registering the class and for creating the window.
  wc.lpszClassName = cls;
  RegisterClassExA(&wc);
  HWND main = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                              0, nullptr, nullptr, instance, nullptr);
  if (!main) return 1;
  ShowWindow(main, SW_HIDE);
  UpdateWindow(main);
  // The dialog has no owner, since the main window is hidden.
  DialogBoxParamA(instance, MAKEINTRESOURCEA(600), nullptr, DemoDlgProc, 0);
  return 0;
}

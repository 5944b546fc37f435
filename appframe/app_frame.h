// The application frame shared by qvBurn and qvProbe: WinMain loads the
// program's names, registers and creates a main window that stays hidden,
// binds the one CPropertyDevice, runs the program's main dialog modally and
// releases the device again. The main dialog's modal loop is the program's
// only message loop.
//
// Contract: g_pDevice is non-null only while a device is bound (from a
// successful OpenDevice until CloseDevice); the dialogs use it and never free
// it. Each program defines the three symbols marked below, and its resources
// hold strings 103 (title), 106 (painted text), 109 (class name), icon 107
// (icon 108 optional), menu 109 with commands 104 (About) and 105 (Exit), and
// its main and About dialogs.
#pragma once

#include <windows.h>

class CPropertyDevice;

extern HINSTANCE g_hAppInstance;
extern char g_szAppTitle[100];
extern char g_szAppClass[100];
extern CPropertyDevice *g_pDevice;

// Supplied by each program (one definition in the program's own folder).
extern const WORD g_wMainDialogId;   // 129 in qvBurn, 102 in qvProbe
extern const WORD g_wAboutDialogId;  // 103 in qvBurn, 101 in qvProbe
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

ATOM RegisterAppClass(HINSTANCE instance);
// Stores `instance` in g_hAppInstance and creates the main window; false when
// creation failed. The window handle is not kept.
BOOL CreateAppWindow(HINSTANCE instance, int showCommand);
// CoInitialize, then a new CPropertyDevice in g_pDevice, bound with Open();
// when binding fails the object is freed, g_pDevice is null and COM is
// uninitialised at once.
void OpenDevice();
// With a device: Close, free, CoUninitialize. Without one: nothing.
void CloseDevice();
LRESULT CALLBACK AppWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

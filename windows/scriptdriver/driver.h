// The script driver inside the program's process: what the patched imports
// record (the program's modal windows, innermost last, and its message
// boxes) and what the script thread reads of it. The program's own thread
// writes the records; the script thread only reads copies.
#pragma once

#include <windows.h>

#include <string>

// A modal window of the program: a dialog from DialogBoxParamA, or the
// property frame of OleCreatePropertyFrame (found by its window).
struct ModalWindow {
  HWND hwnd = nullptr;  // null until the window exists
  int id = 0;           // the dialog's resource id; 32000 for the frame
  bool frame = false;
};

// One transcript line on standard output (no CRLF translation).
void DriverPrint(const std::string &line);

// The program's UI thread, once it has opened its first modal window or box.
DWORD DriverUiThread();
// Waits until the UI thread is known (false after `ms` without it).
bool DriverWaitUiThread(DWORD ms);

// The innermost modal window; false when there is none.
bool DriverTopModal(ModalWindow *out);
// Message boxes open now.
int DriverOpenBoxes();
// Whether `hwnd` is still one of the open modal windows.
bool DriverIsModal(HWND hwnd);
// The frame's window, found by the script thread.
void DriverSetFrameWindow(HWND hwnd);
// Posted to a dialog: its wrapped procedure ends it with -1 (an abandoned
// dialog).
UINT DriverEndMessage();

// The script thread (started when the program runs with a script).
DWORD WINAPI ScriptThread(LPVOID);

// The transcript's quoting (the headless backend's).
std::string Utf8FromWide(const wchar_t *text, int length = -1);
std::wstring WideFromUtf8(const std::string &text);

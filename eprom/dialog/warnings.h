// The programmer's one way of telling the user something: a warning box that
// waits for OK. Every failure of the programmer ends up here.
#pragma once

#include <windows.h>

struct TransferReport;

// Caption of every box the programmer shows.
extern const char kProgrammerTitle[];

// A modal warning box owned by owner, with one OK button.
void ShowWarning(HWND owner, const char *text);

// One box per message of a transfer's report, in order, each waiting for OK.
void ShowReport(HWND owner, const TransferReport &report);

/*
 * Wraps MessageBoxA, which blocks the caller until the box is closed; a report without messages
 * shows nothing.
 */
#include "warnings.h"

#include "eeprom_transfer.h"

const char kProgrammerTitle[] = "QV6150/QV6250/QV6260/QV6270 EPROM Programmer";

void ShowWarning(HWND owner, const char *text) {
  MessageBoxA(owner, text, kProgrammerTitle, MB_OK | MB_ICONWARNING);
}

void ShowReport(HWND owner, const TransferReport &report) {
  for (const char *text : report.messages) ShowWarning(owner, text);
}

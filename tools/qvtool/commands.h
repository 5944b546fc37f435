// The command groups; each returns the exit status.
#pragma once

#include <memory>
#include <string>

#include "command_line.h"
#include "tool_output.h"

int RunList(const CommandLine &cl, ToolOutput &out);
int RunEepromRead(const CommandLine &cl, ToolOutput &out);
int RunEepromWrite(const CommandLine &cl, ToolOutput &out);
int RunStation(const CommandLine &cl, ToolOutput &out);
int RunEepromVerify(const CommandLine &cl, ToolOutput &out);
int RunEepromTemplate(const CommandLine &cl, ToolOutput &out);
int RunImageDecode(const CommandLine &cl, ToolOutput &out);
int RunImageEncode(const CommandLine &cl, ToolOutput &out);
int RunImageDiff(const CommandLine &cl, ToolOutput &out);
int RunImageCheck(const CommandLine &cl, ToolOutput &out);
// The ledger's connection string: --ledger, else QVTOOL_LEDGER; "" when neither.
std::string LedgerConnection(const CommandLine &cl);
// The connection string the command names, its password file applied; else
// the exit status, the failure said.
int LedgerConnectionString(const CommandLine &cl, ToolOutput &out, std::string *connection);
// That ledger opened (never making tables: a read-only role reads it); else
// the exit status (3 when it cannot be reached), the failure said.
class Ledger;
int OpenLedger(const CommandLine &cl, ToolOutput &out, std::unique_ptr<Ledger> *ledger);
int RunLedgerInit(const CommandLine &cl, ToolOutput &out);
int RunLedgerAudit(const CommandLine &cl, ToolOutput &out);
int RunLedgerSeries(const CommandLine &cl, ToolOutput &out);
int RunLedgerClose(const CommandLine &cl, ToolOutput &out);
int RunLedgerExport(const CommandLine &cl, ToolOutput &out);
// In qvtool_pages: the line's live page.
int RunLedgerServe(const CommandLine &cl, ToolOutput &out);
int RunPropGet(const CommandLine &cl, ToolOutput &out);
int RunPropSet(const CommandLine &cl, ToolOutput &out);
int RunI2cScan(const CommandLine &cl, ToolOutput &out);
int RunI2cRead(const CommandLine &cl, ToolOutput &out);
int RunI2cWrite(const CommandLine &cl, ToolOutput &out);
int RunGpioRead(const CommandLine &cl, ToolOutput &out);
int RunGpioWrite(const CommandLine &cl, ToolOutput &out);

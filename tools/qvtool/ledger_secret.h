// Where the ledger's password may come from. An argument is readable by
// every local user (ps, /proc/PID/cmdline) for the whole run, so a password
// in --ledger is refused; it comes from QVTOOL_LEDGER (the environment is
// the user's own), a DSN (the driver's odbc.ini), or the file that
// QVTOOL_LEDGER_PASSWORD_FILE names, which must be readable by its owner
// alone, as PostgreSQL checks ~/.pgpass.
#pragma once

#include <string>

#include "command_line.h"

constexpr char kPasswordFileVariable[] = "QVTOOL_LEDGER_PASSWORD_FILE";

// connection (from LedgerConnection) checked and completed: false with the
// message when --ledger holds a password, or the password file is refused
// (open to others, another user's, not a plain file, empty) or gives a
// second password; else the password file's first line added as PWD.
bool ApplyLedgerSecret(const CommandLine &cl, std::string *connection, std::string *error);

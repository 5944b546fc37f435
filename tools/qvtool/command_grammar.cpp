/*
 * Constant tables describing the command line: options, commands, command groups and operand help,
 * tied together by name. A command row lists its operands and options as blank-separated words,
 * and the code that builds the parser splits them and looks each up in the option table or through
 * OperandHelp. Nothing here checks that the names agree, so a name has to be spelled alike
 * wherever it appears. The header's extern declarations give these const objects external linkage,
 * which const at namespace scope would otherwise not have.
 */
#include "command_grammar.h"

#include <cstring>

// The order counts: the parser takes row 0 as the option with a value and row 1 as the flag, by
// index. A row added here is not parsed until Grammar's constructor registers it too.
const OptionRow kGlobalOptions[] = {
    {"--device", "NAME", "the board at device path NAME, or named NAME, or whose name begins with it"},
    {"--json", nullptr, "one JSON object per result line"},
};
// Counted here because other files see only an array of unknown size, on which sizeof does not
// compile.
const size_t kGlobalOptionCount = sizeof kGlobalOptions / sizeof kGlobalOptions[0];

// A null value column makes the option a flag. Each name in a command's options column needs its
// row here, since the parser uses the row it finds without testing for null. One row serves every
// command that lists the option, so its help must hold for each of them; where they differ the
// text says so, as for --all.
const OptionRow kCommandOptions[] = {
    {"-o", "FILE", "FILE.bin raw, FILE.toml decoded, - standard output (raw); --all: FILE-N per board"},
    {"--all", nullptr, "every board at once (write: each with the next serial; not with --device)"},
    {"--serial", "PATTERN", "per board: {n}, {n:0W} (W digits), {yyyy} {yy} {mm} {dd}"},
    {"--counter", "FILE", "holds the next serial number (default qvtool-serial.txt)"},
    {"--log", "FILE", "append a CSV line per board"},
    {"--ledger", "CONNECTION", "ODBC connection string of the line's shared ledger (default $QVTOOL_LEDGER)"},
    {"--station", "NAME", "this station in the ledger (default: the host name); one live run per name"},
    {"--same-board", nullptr, "a part holding a serial given elsewhere is that board: program it again"},
    {"--print-sql", nullptr, "print the tables' SQL (for a DBA), connect to nothing"},
    {"--reason", "TEXT", "why the reservation is closed (recorded)"},
    {"--other-chip", nullptr, "the image may go to a board of another QV chip than the one it is made for"},
    {"--http", "ADDR:PORT", "serve the live page there (127.0.0.1 unless ADDR is given; port 0: any free one)"},
    {"--count", "N", "end once N boards are finished (default: run until Ctrl-C)"},
    {"--full", nullptr, "write every word, not only those that differ"},
    {"--no-verify", nullptr, "do not read the part back"},
    {"--no-backup", nullptr, "do not save what the part held"},
    {"--backup-dir", "DIR", "where backups go (default qvtool-backups)"},
    {"--chip", "N", "11 QV6150, 12 QV6250, 13 QV6260, 14 QV6270"},
    {"--config", "W", "configuration word: chooses the template's board"},
    {"--reg", "INDEX", "register index (device 0x88: the 24-bit descriptor)"},
    {"--mask", "MASK", "GPIO mask, set before the write"},
};
const size_t kCommandOptionCount = sizeof kCommandOptions / sizeof kCommandOptions[0];

// Columns are group, name, operands, options, required, help. A required option must stand in the
// options column as well, because the parser consults the required column only while going through
// the options. Long lists are joined from adjacent literals, so each piece but the last ends in a
// blank; without it two names would fuse into one. The order of rows is the order in the synopsis,
// and the order of operands is the order they are typed in.
const CommandRow kCommands[] = {
    {"list", nullptr, "", "", "", "the boards: name, chip, configuration word, EEPROM state"},
    {"eeprom", "read", "", "-o --all", "", "read the part (without -o: print the decoded form)"},
    {"eeprom", "write", "FILE",
     "--all --serial --counter --ledger --station --same-board --log --other-chip --full --no-verify --no-backup "
     "--backup-dir",
     "", "validate, back up, write the words that differ, read back"},
    {"eeprom", "verify", "FILE", "--all", "", "compare the part with FILE"},
    {"eeprom", "template", "", "--chip --config -o", "--chip",
     "qvBurn's image for a chip (without -o: the decoded form)"},
    {"station", nullptr, "FILE",
     "--serial --counter --ledger --station --same-board --log --count --http --other-chip --full --no-verify "
     "--no-backup --backup-dir",
     "", "program every board the moment it is plugged in, until Ctrl-C"},
    {"image", "decode", "FILE", "-o", "", "FILE as the decoded form (without -o: on standard output)"},
    {"image", "encode", "FILE", "-o", "", "FILE as the raw image (without -o: on standard output)"},
    {"image", "diff", "A B", "", "", "differences field by field"},
    {"image", "check", "FILE", "", "", "the first validation fault, with qvBurn's message"},
    {"ledger", "init", "", "--ledger --print-sql", "", "make the ledger's tables (or print their SQL)"},
    {"ledger", "audit", "", "--ledger", "", "duplicates, unfinished reservations, failures and gaps"},
    {"ledger", "export", "", "--ledger -o", "", "every row as CSV (without -o: on standard output)"},
    {"ledger", "serve", "", "--ledger --http", "--http",
     "the line's live page and its JSON (read-only) until Ctrl-C"},
    {"ledger", "series", "PATTERN FIRST", "--ledger --station", "", "start PATTERN's series at FIRST (decimal)"},
    {"ledger", "close", "SERIAL", "--ledger --station --reason", "--reason",
     "close an abandoned reservation by hand (its number stays taken)"},
    {"prop", "get", "ID", "", "", "read a driver property by number"},
    {"prop", "set", "ID VALUE", "", "", "write a driver property by number"},
    {"i2c", "scan", "", "", "", "list the I2C devices that answer"},
    {"i2c", "read", "DEV", "--reg", "", "read one value of I2C device DEV"},
    {"i2c", "write", "DEV VALUE", "--reg", "", "write one value to I2C device DEV"},
    {"gpio", "read", "", "", "", "read the GPIO pins"},
    {"gpio", "write", "VALUE", "--mask", "", "write the GPIO outputs"},
};
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

// Matched by exact name with the group column of kCommands; a group without a row still works but
// shows empty help. list and station are one-word commands and need none.
const GroupRow kGroups[] = {
    {"eeprom", "the board's configuration EEPROM"},
    {"image", "image files (no device)"},
    {"ledger", "the serial numbers and board records a line shares"},
    {"prop", "driver properties by number"},
    {"i2c", "the board's I2C devices"},
    {"gpio", "the board's GPIO pins"},
};
const size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

// Compares whole names, so "A" does not match a longer operand. The text returned is a literal
// that lasts as long as the program, so callers may keep the pointer.
const char *OperandHelp(const char *name) {
  static const struct {
    const char *name;
    const char *help;
  } kOperands[] = {
      {"FILE", "image file: FILE.bin raw, FILE.toml decoded"},
      {"A", "image file (.bin or .toml)"},
      {"B", "image file (.bin or .toml)"},
      {"ID", "property number"},
      {"VALUE", "value to write"},
      {"DEV", "I2C device address"},
      {"PATTERN", "serial pattern, as --serial takes it"},
      {"FIRST", "the series' first number, decimal"},
      {"SERIAL", "the serial of an open reservation"},
  };
  for (const auto &o : kOperands) {
    if (std::strcmp(o.name, name) == 0) return o.help;
  }
  // An empty text rather than null, so the result can go straight into a std::string.
  return "";
}

const char kCommonNotes[] =
    "--device NAME and --json may come anywhere after 'qvtool'. Numbers are hexadecimal\n"
    "(one leading 0x allowed). Exit status: 0 ok, 1 failed or different, 2 usage or bad\n"
    "input file, 3 no device (or no ledger).";

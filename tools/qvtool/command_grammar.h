// qvtool's commands, their operands and their options: the one table the
// parser, the help texts and main's dispatch all read.
#pragma once

#include <cstddef>

struct OptionRow {
  const char *name;   // "--serial", "-o"
  const char *value;  // what it takes ("PATTERN"); nullptr for a flag
  const char *help;
};

struct CommandRow {
  const char *group;     // "eeprom"; for a one-word command the command itself
  const char *name;      // "write"; nullptr for a one-word command (list)
  const char *operands;  // blank-separated names: "FILE", "A B", ""
  const char *options;   // those it takes besides the global ones, blank-separated
  const char *required;  // those of its options it cannot do without
  const char *help;
};

struct GroupRow {
  const char *name;
  const char *help;
};

extern const OptionRow kGlobalOptions[];  // --device, --json
extern const size_t kGlobalOptionCount;
extern const OptionRow kCommandOptions[];
extern const size_t kCommandOptionCount;
extern const CommandRow kCommands[];
extern const size_t kCommandCount;
extern const GroupRow kGroups[];
extern const size_t kGroupCount;

// Help for an operand name of kCommands ("FILE"); "" when there is none.
const char *OperandHelp(const char *name);

// Under every command's own help: what holds for all of them.
extern const char kCommonNotes[];

// The command line: what each line runs, shows or is refused with, and the
// grammar table that help and dispatch read.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_grammar.h"
#include "command_line.h"

namespace {

// Calls the parser as main would: the program name first, then the arguments, then a null pointer
// that the count leaves out, so {"list"} gives a count of 2. The pointers borrow from args, which
// must stay unchanged until the call returns.
Parsed Parse(const std::vector<std::string> &args, CommandLine *line, std::string *text) {
  std::vector<const char *> argv = {"qvtool"};
  for (const std::string &a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size() + 1), argv.data(), line, text);
}

// Brackets keep the bounds of arguments visible in failure messages: "USB 6250" as one argument
// shows as [USB 6250], as two as [USB][6250].
std::string Joined(const std::vector<std::string> &args) {
  std::string text;
  for (const std::string &a : args) text += "[" + a + "]";
  return text;
}

// A line that must parse, with what the parser makes of it. words holds the command and its
// operands, without options and without a "--" separator. options maps an option to its value, ""
// for a flag, and "--device=USB" gives the same entry as "--device" followed by "USB".
struct RunCase {
  std::vector<std::string> args;
  std::vector<std::string> words;
  std::map<std::string, std::string> options;
};

TEST(CommandLine, LinesThatRun) {
  const RunCase kCases[] = {
      {{"list"}, {"list"}, {}},
      {{"--json", "eeprom", "write", "b.toml", "--all", "--serial", "SN{n}"},
       {"eeprom", "write", "b.toml"},
       {{"--json", ""}, {"--all", ""}, {"--serial", "SN{n}"}}},
      // Global options anywhere after the program name.
      {{"eeprom", "--device", "USB 6250", "read", "-o", "-"}, {"eeprom", "read"}, {{"--device", "USB 6250"}, {"-o", "-"}}},
      {{"image", "diff", "a.bin", "b.toml", "--json"}, {"image", "diff", "a.bin", "b.toml"}, {{"--json", ""}}},
      {{"--device=USB", "list"}, {"list"}, {{"--device", "USB"}}},
      // "-" is an operand and a value; a value is taken as given, dash or not.
      {{"image", "encode", "-", "-o", "-"}, {"image", "encode", "-"}, {{"-o", "-"}}},
      {{"eeprom", "write", "b.toml", "--serial", "--json"}, {"eeprom", "write", "b.toml"}, {{"--serial", "--json"}}},
      // A command's word as a file name, a dashed operand after "--".
      {{"image", "check", "list"}, {"image", "check", "list"}, {}},
      {{"image", "check", "--", "-x.bin"}, {"image", "check", "-x.bin"}, {}},
      {{"i2c", "write", "88", "cafe", "--reg", "000210"}, {"i2c", "write", "88", "cafe"}, {{"--reg", "000210"}}},
      {{"eeprom", "template", "--chip", "12", "--config", "58"},
       {"eeprom", "template"},
       {{"--chip", "12"}, {"--config", "58"}}},
  };
  for (const RunCase &c : kCases) {
    CommandLine line;
    std::string text;
    ASSERT_EQ(Parsed::Run, Parse(c.args, &line, &text)) << Joined(c.args) << " -> " << text;
    EXPECT_EQ(c.words, line.words) << Joined(c.args);
    EXPECT_EQ(c.options, line.options) << Joined(c.args);
    // json must follow the option, not the mere text on the line: in "--serial --json" the second
    // word is the value of --serial, and json stays false.
    EXPECT_EQ(c.options.count("--json") != 0, line.json) << Joined(c.args);
    EXPECT_EQ(c.options.count("--device") != 0, line.hasDevice) << Joined(c.args);
    EXPECT_EQ(line.hasDevice ? c.options.at("--device") : "", line.device) << Joined(c.args);
    // Derives the expected command name: "image check" from image, check and a file, but "list"
    // alone, as list has no second word.
    const std::string command = c.words.size() > 1 && c.words[0] != "list" ? c.words[0] + " " + c.words[1] : c.words[0];
    EXPECT_EQ(command, line.command) << Joined(c.args);
  }
}

// A line that must be refused. json is expected to be right all the same, even when --json itself
// is the mistake, as in "--json=yes" or when it is given twice.
struct MistakeCase {
  std::vector<std::string> args;
  bool json;
  // The full text. Its last part names the help of the command recognised so far: "frob" points to
  // 'qvtool --help', "eeprom frobnicate" to 'qvtool eeprom --help' and "eeprom write" without a
  // file to 'qvtool eeprom write --help'. Control characters from the line appear as \x0a or \x7f,
  // which keeps the message on one line.
  const char *message;
};

// An option the grammar knows but the command does not take gets another message than an unknown
// one: compare --serial on image diff with --frob on list.
TEST(CommandLine, MistakesAreOneLineNamingWhatAndWhereTheHelpIs) {
  const MistakeCase kCases[] = {
      {{}, false, "no command; see 'qvtool --help'"},
      {{"frob"}, false, "unknown command \"frob\"; see 'qvtool --help'"},
      {{"fr\nob\x7f"}, false, "unknown command \"fr\\x0aob\\x7f\"; see 'qvtool --help'"},
      {{"-x"}, false, "unknown option -x; see 'qvtool --help'"},
      {{"eeprom"}, false, "eeprom: a command is needed: read, write, verify, template; see 'qvtool eeprom --help'"},
      {{"--json", "eeprom", "frobnicate"}, true, "eeprom: unknown command \"frobnicate\"; see 'qvtool eeprom --help'"},
      {{"eeprom", "write"}, false, "eeprom write: FILE is missing; see 'qvtool eeprom write --help'"},
      {{"image", "diff", "a.bin"}, false, "image diff: B is missing; see 'qvtool image diff --help'"},
      {{"eeprom", "template"}, false, "eeprom template: --chip N is required; see 'qvtool eeprom template --help'"},
      {{"eeprom", "write", "b.toml", "--serial"}, false,
       "eeprom write: --serial needs a value; see 'qvtool eeprom write --help'"},
      {{"--json", "list", "--device"}, true, "list: --device needs a value; see 'qvtool list --help'"},
      {{"image", "diff", "a", "b", "--serial", "x"}, false,
       "image diff: --serial is not an option of this command; see 'qvtool image diff --help'"},
      {{"list", "--frob=1"}, false, "list: unknown option --frob; see 'qvtool list --help'"},
      {{"image", "check", "a", "b"}, false, "image check: unexpected operand \"b\"; see 'qvtool image check --help'"},
      {{"eeprom", "read", "image"}, false, "eeprom read: unexpected operand \"image\"; see 'qvtool eeprom read --help'"},
      {{"eeprom", "write", "t.bin", "--log", "a", "--log", "b"}, false,
       "eeprom write: --log is given twice; see 'qvtool eeprom write --help'"},
      {{"--json", "list", "--json"}, true, "list: --json is given twice; see 'qvtool list --help'"},
      {{"--device", "a", "list", "--device=b"}, false, "list: --device is given twice; see 'qvtool list --help'"},
      {{"list", "--json=yes"}, true, "list: --json takes no value; see 'qvtool list --help'"},
      {{"--device", "a", "eeprom", "write", "t.bin", "--all"}, false,
       "eeprom write: --all and --device exclude each other; see 'qvtool eeprom write --help'"},
  };
  for (const MistakeCase &c : kCases) {
    CommandLine line;
    std::string text;
    EXPECT_EQ(Parsed::Mistake, Parse(c.args, &line, &text)) << Joined(c.args);
    EXPECT_EQ(c.message, text) << Joined(c.args);
    EXPECT_EQ(c.json, line.json) << Joined(c.args);
  }
}

TEST(CommandLine, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::vector<const char *> shows;
    // Fragments that must not occur, such as --chip in the help of eeprom write, an option that
    // eeprom template takes.
    std::vector<const char *> not_shown;
  };
  const Case kCases[] = {
      {{"--version"}, {"qvtool " QVTOOL_VERSION "\n"}, {"Usage"}},
      {{"--help"}, {"Usage: qvtool [OPTIONS] COMMAND", "--device NAME", "eeprom template --chip N [--config W]"}, {}},
      {{"eeprom", "write", "--help"}, {"Usage: qvtool eeprom write [OPTIONS] FILE", "--serial PATTERN", "--backup-dir DIR"},
       {"--chip", "Synopsis"}},
      // Help wins over what else is on the line, right or wrong.
      {{"eeprom", "write", "b.toml", "--serial", "x", "-h"}, {"Usage: qvtool eeprom write"}, {}},
      {{"list", "--frob", "--help"}, {"Usage: qvtool list"}, {"--serial"}},
      {{"eeprom", "--help"}, {"Usage: qvtool eeprom [OPTIONS] COMMAND", "template"}, {"--serial"}},
  };
  for (const Case &c : kCases) {
    CommandLine line;
    std::string text;
    ASSERT_EQ(Parsed::Show, Parse(c.args, &line, &text)) << Joined(c.args) << " -> " << text;
    for (const char *shown : c.shows) EXPECT_NE(std::string::npos, text.find(shown)) << shown << "\n" << text;
    for (const char *hidden : c.not_shown) EXPECT_EQ(std::string::npos, text.find(hidden)) << hidden << "\n" << text;
  }
  CommandLine line;
  std::string text;
  // The table looks for fragments; this compares the whole text, so --version may print nothing
  // besides its one line.
  ASSERT_EQ(Parsed::Show, Parse({"--version"}, &line, &text));
  EXPECT_EQ("qvtool " QVTOOL_VERSION "\n", text);
}

// Splits at spaces; a run of spaces or an empty list gives no empty words. list must not be null.
std::vector<std::string> Words(const char *list) {
  std::vector<std::string> out;
  std::string word;
  // No end condition, because the terminating zero must first store the last word: "A B" yields A
  // at the space and B at the zero.
  for (const char *p = list;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == '\0') return out;
    } else {
      word += *p;
    }
  }
}

// Every row: its options are known ones, its help names each operand and
// option, and the command runs with its operands and required options alone.
TEST(CommandLine, EveryCommandOfTheGrammarParsesAndHasItsHelp) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    const CommandRow &row = kCommands[i];
    std::vector<std::string> args = {row.group};
    // A null name marks a one-word command.
    if (row.name != nullptr) args.push_back(row.name);
    const std::vector<std::string> head = args;
    for (const std::string &operand : Words(row.operands)) {
      EXPECT_STRNE("", OperandHelp(operand.c_str())) << operand;
      args.push_back("1");
    }
    // Adds the option and a value, so a required option must be one that takes a value.
    for (const std::string &option : Words(row.required)) args.insert(args.end(), {option, "1"});
    CommandLine line;
    std::string text;
    ASSERT_EQ(Parsed::Run, Parse(args, &line, &text)) << Joined(args) << " -> " << text;
    // A required option and its value do not count as words: eeprom template --chip 1 has four
    // arguments and two words.
    EXPECT_EQ(args.size() - 2 * Words(row.required).size(), line.words.size()) << Joined(args);

    std::vector<std::string> help = head;
    help.push_back("--help");
    ASSERT_EQ(Parsed::Show, Parse(help, &line, &text)) << Joined(help);
    for (const std::string &operand : Words(row.operands)) EXPECT_NE(std::string::npos, text.find(operand)) << text;
    for (const std::string &option : Words(row.options)) {
      bool known = false;
      for (size_t o = 0; o < kCommandOptionCount; ++o) known = known || option == kCommandOptions[o].name;
      EXPECT_TRUE(known) << option;
      // The two spaces before and the one after match a whole entry in the option list, so a
      // longer name that starts alike does not count.
      EXPECT_NE(std::string::npos, text.find("  " + option + " ")) << option << "\n" << text;
    }
    for (const std::string &option : Words(row.required)) {
      // Spaces around both strings make this a whole-word search in which the first and last
      // options of the row can match too.
      EXPECT_NE(std::string::npos, std::string(" ") .append(row.options).append(" ").find(" " + option + " "))
          << option << " is required but not taken";
    }
  }
}

}  // namespace

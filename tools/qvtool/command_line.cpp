/*
 * Turns argv into a CommandLine, or into the text to show instead. ParseCommandLine builds a CLI11
 * parser from the grammar tables, lets it parse, and then questions it: Diagnose words what CLI11
 * refused or left over, BrokenRule applies the rules CLI11 does not know, and Fill copies out the
 * values. Fill relies on the two checks before it, so the order must stay. Reasons pass through
 * Mistake, which gives them one form and points to the help of the command reached so far.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "command_grammar.h"
#include "hex_text.h"

#ifndef QVTOOL_VERSION
#error "QVTOOL_VERSION comes from the build (the project's version)"
#endif

namespace {

// Splits at runs of white space: "A B" gives two words, "" gives none, so an empty column in the
// tables needs no special case.
std::vector<std::string> Split(const char *list) {
  std::istringstream in(list);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Compares whole words; a plain substring search would find "-o" inside "--other-chip".
bool Listed(const char *list, const std::string &word) {
  for (const std::string &w : Split(list)) {
    if (w == word) return true;
  }
  return false;
}

// Searches the commands' options only; --device and --json are not found here. Null when no
// command has such an option.
const OptionRow *FindOption(const std::string &name) {
  for (size_t i = 0; i < kCommandOptionCount; ++i) {
    if (name == kCommandOptions[i].name) return &kCommandOptions[i];
  }
  return nullptr;
}

// Optional parts go in brackets, required ones stand bare: the template command gives "eeprom
// template --chip N [--config W] [-o FILE]". Wrapped breaks lines at " [", so the brackets matter
// to it too.
std::string Synopsis(const CommandRow &row) {
  std::string text = row.group;
  if (row.name != nullptr) text += std::string(" ") + row.name;
  for (const std::string &operand : Split(row.operands)) text += " " + operand;
  for (const std::string &name : Split(row.options)) {
    const OptionRow *o = FindOption(name);
    std::string part = name + (o && o->value ? std::string(" ") + o->value : "");
    text += Listed(row.required, name) ? " " + part : " [" + part + "]";
  }
  return text;
}

// One command's synopsis, broken before a "[--option VALUE]" that would pass
// the width; a new line starts under the first such part.
std::string Wrapped(const std::string &line) {
  // The column of the first "[": two blanks of margin, the text before it, and the blank between.
  // For "eeprom template --chip N [--config W]" the find gives 24, so the indent is 27. With no
  // bracket the sum wraps round to 2, which goes unused as the line is then a single part.
  const size_t indent = 2 + line.find(" [") + 1;
  std::string out = "  ";
  size_t width = out.size();
  for (size_t start = 0; start < line.size();) {
    // Searching from start + 1 steps over the " [" that opens the current part; from start it
    // would find that one again and never advance.
    size_t end = line.find(" [", start + 1);
    if (end == std::string::npos) end = line.size();
    std::string part = line.substr(start, end - start);
    if (start > 0 && width + part.size() > 80) {
      // The part's leading blank is dropped, as the indent takes its place.
      part.erase(0, 1);
      out += "\n" + std::string(indent, ' ');
      width = indent;
    }
    out += part;
    width += part.size();
    start = end;
  }
  return out + "\n";
}

// Every command, as `qvtool --help` closes.
std::string Overview() {
  std::string text = "Synopsis:\n";
  for (size_t i = 0; i < kCommandCount; ++i) text += Wrapped(Synopsis(kCommands[i]));
  return text + "'qvtool COMMAND --help' tells more of one.\n" + kCommonNotes;
}

// The parser, built from the grammar; the apps and options it has to look at
// afterwards are kept here.
struct Grammar {
  CLI::App app{"qvtool: the command-line programmer for the configuration EEPROM\n"
               "of QV6150, QV6250, QV6260 and QV6270 video boards.",
               "qvtool"};
  // Both options belong to app; these pointers are good only while the Grammar lives.
  CLI::Option *device = nullptr;
  CLI::Option *json = nullptr;

  // A subcommand copies its parent's settings when it is added, so the defaults, the extras and
  // fallthrough switches and the formatter must be set before the loop that adds the commands.
  Grammar() {
    // Every value counted, so that an option given twice is told as such.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", "qvtool " QVTOOL_VERSION, "print the version and exit");
    device = app.add_option(kGlobalOptions[0].name, kGlobalOptions[0].help)->type_name(kGlobalOptions[0].value);
    json = app.add_flag(kGlobalOptions[1].name, kGlobalOptions[1].help);
    // Unknown words are gathered, not thrown at: the reason is worded here.
    app.allow_extras();
    app.fallthrough();  // inherited: global options anywhere
    app.require_subcommand(1, 1);
    app.footer(Overview());
    auto formatter = std::make_shared<CLI::Formatter>();  // shared by every command
    formatter->column_width(22);
    formatter->label("SUBCOMMAND", "COMMAND");
    formatter->label("Positionals", "Operands");
    formatter->label("REQUIRED", "(required)");
    app.formatter(formatter);
    std::map<std::string, CLI::App *> groups;
    for (size_t i = 0; i < kCommandCount; ++i) {
      const CommandRow &row = kCommands[i];
      CLI::App *parent = &app;
      if (row.name != nullptr) {
        // A reference into the map: null the first time a group is seen, and assigning it stores
        // the new app, so later rows of the group land under the same one.
        CLI::App *&group = groups[row.group];
        if (group == nullptr) group = AddGroup(row.group);
        parent = group;
      }
      CLI::App *command = parent->add_subcommand(row.name ? row.name : row.group, row.help)->group("Commands");
      command->footer(kCommonNotes);
      for (const std::string &operand : Split(row.operands)) {
        // A name without dashes makes a positional in CLI11. The empty type name keeps CLI11's own
        // type word out of the help.
        command->add_option(operand)->description(OperandHelp(operand.c_str()))->required()->type_name("");
      }
      for (const std::string &name : Split(row.options)) {
        const OptionRow *o = FindOption(name);
        CLI::Option *option = o->value ? command->add_option(name, o->help)->type_name(o->value)
                                       : command->add_flag(name, o->help);
        if (Listed(row.required, name)) option->required();
      }
    }
  }

  CLI::App *AddGroup(const char *name) {
    const char *help = "";
    for (size_t g = 0; g < kGroupCount; ++g) {
      if (std::strcmp(kGroups[g].name, name) == 0) help = kGroups[g].help;
    }
    CLI::App *group = app.add_subcommand(name, help)->group("Commands");
    // Exactly one command must follow, so "qvtool eeprom" alone raises the RequiredError that
    // Diagnose answers with the group's commands.
    group->require_subcommand(1, 1);
    group->footer(kCommonNotes);
    return group;
  }

  // The command the words chose so far: the innermost app selected.
  const CLI::App *Chosen() const {
    // get_subcommands() without an argument gives those met in parsing; with {} it gives those
    // declared. The code below depends on the difference.
    const CLI::App *at = &app;
    while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
    return at;
  }
};

// Climbs to the root and puts each name in front, giving "eeprom write". The root's own name is
// left out, so the path is empty when no command was chosen.
std::string PathOf(const CLI::App *chosen) {
  std::string path;
  for (const CLI::App *at = chosen; at->get_parent() != nullptr; at = at->get_parent()) {
    path = path.empty() ? at->get_name() : at->get_name() + " " + path;
  }
  return path;
}

std::string Mistake(const std::string &path, const std::string &what) {
  // One line, whatever the words typed held: control characters as \xNN.
  std::string shown;
  for (const char c : what) {
    // Unsigned, because where char is signed the bytes of UTF-8 text would be negative and count
    // as control characters. A tab comes out as \x09, while bytes from 0x80 up pass unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      shown += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", u);
    shown += escape;
  }
  if (path.empty()) return shown + "; see 'qvtool --help'";
  return path + ": " + shown + "; see 'qvtool " + path + " --help'";
}

// A lone "-" is not an option: it stands for standard output, as in "-o -".
bool LooksLikeOption(const std::string &word) { return word.size() > 1 && word[0] == '-'; }

// What is wrong with the first word nothing took, for the chosen app.
std::string ExtraWord(const CLI::App *chosen, const std::string &word) {
  if (LooksLikeOption(word)) {
    // Cuts "--name=value" to its name; without "=" the find gives npos and the whole word is kept.
    const std::string name = word.substr(0, word.find('='));
    if (FindOption(name) != nullptr) return name + " is not an option of this command";
    return "unknown option " + name;
  }
  // An app with no declared subcommands is a complete command, so a stray word there is one
  // operand too many; elsewhere it is a mistyped command.
  if (chosen->get_subcommands({}).empty()) return "unexpected operand \"" + word + "\"";
  return "unknown command \"" + word + "\"";
}

// The one-line reason for a line CLI11 refused (or that broke a rule of ours).
std::string Diagnose(const Grammar &g, const CLI::ParseError *error) {
  const CLI::App *chosen = g.Chosen();
  const std::string path = PathOf(chosen);
  // Leftover words come before CLI11's own error, as they are often its cause: "eeprom wriet"
  // raises a missing-command error, but the useful answer is that "wriet" is unknown.
  for (const std::string &extra : g.app.remaining(true)) {
    // CLI11 keeps the "--" that ended the options among what it did not take.
    if (extra != "--") return Mistake(path, ExtraWord(chosen, extra));
  }
  // No exception and nothing left over: the empty text tells ParseCommandLine to go on.
  if (error == nullptr) return std::string();
  if (dynamic_cast<const CLI::ArgumentMismatch *>(error) != nullptr) {
    // "NAME: 1 required TYPE missing": only the last word can lack its value.
    const std::string what = error->what();
    const std::string name = what.substr(0, what.find(':'));
    if (LooksLikeOption(name) && what.find(" missing") != std::string::npos) {
      return Mistake(path, name + " needs a value");
    }
  }
  if (dynamic_cast<const CLI::RequiredError *>(error) != nullptr) {
    // The required thing missing is a command, not an option, when the app reached still has
    // commands to choose from.
    if (!chosen->get_subcommands({}).empty()) {
      if (path.empty()) return Mistake(path, "no command");
      std::string names;
      for (const CLI::App *sub : chosen->get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
      return Mistake(path, "a command is needed: " + names);
    }
    // Names the first gap in the order of declaration. The constructor adds operands before
    // options, so "ledger close" alone is told of SERIAL before --reason.
    for (const CLI::Option *o : chosen->get_options()) {
      if (!o->get_required() || o->count() != 0) continue;
      if (o->get_positional()) return Mistake(path, o->get_name() + " is missing");
      return Mistake(path, o->get_name() + " " + o->get_type_name() + " is required");
    }
  }
  // Other errors keep CLI11's wording, cut to the first line.
  std::string what = error->what();
  return Mistake(path, what.substr(0, what.find('\n')));
}

// Our rules beyond CLI11's: no option twice, no value for a flag (CLI11
// takes "--json=x"), --all only without --device.
std::string BrokenRule(const Grammar &g) {
  const CLI::App *chosen = g.Chosen();
  // Climbs to the root because the global options are stored there, even when typed after the
  // command.
  for (const CLI::App *at = chosen; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option *o : at->get_options()) {
      if (o->get_positional() || o->count() == 0) continue;
      if (o->count() > 1) return Mistake(PathOf(chosen), o->get_name() + " is given twice");
      // An expected maximum of 0 marks a flag. A bare flag stores "true", so "--json=x" is refused
      // while "--json=true" counts as the bare form.
      if (o->get_expected_max() == 0 && o->results().front() != "true") {
        return Mistake(PathOf(chosen), o->get_name() + " takes no value");
      }
    }
  }
  // Null when the command reached has no --all.
  const CLI::Option *all = chosen->get_option_no_throw("--all");
  if (all != nullptr && all->count() > 0 && g.device->count() > 0) {
    return Mistake(PathOf(chosen), "--all and --device exclude each other");
  }
  // The station takes whatever board is plugged in, at every port.
  if (PathOf(chosen) == "station" && g.device->count() > 0) {
    return Mistake(PathOf(chosen), "--device: the station programs the boards of every port");
  }
  return std::string();
}

// Needs line->json already set, and a line that passed BrokenRule, so that front() is an option's
// only value. Running "image diff a.bin b.bin" gives the words image, diff, a.bin, b.bin and no
// options.
void Fill(const Grammar &g, CommandLine *line) {
  const CLI::App *chosen = g.Chosen();
  line->command = PathOf(chosen);
  line->words = Split(line->command.c_str());
  line->hasDevice = g.device->count() > 0;
  if (line->hasDevice) line->device = g.device->results().front();
  if (line->hasDevice) line->options["--device"] = line->device;
  if (line->json) line->options["--json"] = "";
  for (const CLI::Option *o : chosen->get_options()) {
    if (o->count() == 0 || o == chosen->get_help_ptr()) continue;
    if (o->get_positional()) {
      line->words.push_back(o->results().front());
    } else {
      // A flag is stored with an empty value: its key being there is what tells that it was given.
      line->options[o->get_name()] = o->get_expected_max() == 0 ? std::string() : o->results().front();
    }
  }
}

}  // namespace

Parsed ParseCommandLine(int argc, const char *const *argv, CommandLine *line, std::string *text) {
  Grammar g;
  // The help and version exceptions derive from ParseError, so their handlers must come first or
  // both would be reported as mistakes.
  try {
    g.app.parse(argc, argv);
  } catch (const CLI::CallForHelp &) {
    *text = g.app.help();
    return Parsed::Show;
  } catch (const CLI::CallForVersion &e) {
    *text = std::string(e.what()) + "\n";
    return Parsed::Show;
  } catch (const CLI::ParseError &e) {
    // Set for a refused line too, from what was parsed before the error; command, words and
    // options are left untouched then.
    line->json = g.json->count() > 0;
    *text = Diagnose(g, &e);
    return Parsed::Mistake;
  }
  line->json = g.json->count() > 0;
  *text = Diagnose(g, nullptr);
  if (text->empty()) *text = BrokenRule(g);
  if (!text->empty()) return Parsed::Mistake;
  Fill(g, line);
  return Parsed::Run;
}

// For mistakes found after parsing; cl.command must be filled in for the hint to name the
// command's own help.
std::string UsageMistake(const CommandLine &cl, const std::string &what) { return Mistake(cl.command, what); }

// Accepts hexadecimal text that fits 32 bits, leaving *value alone on failure. Leading zeros do
// not count toward the limit of eight digits: "00000000012" passes with two, "123456789" is
// refused with nine.
bool ParseNumber(const std::string &text, uint32_t *value) {
  if (!IsHexNumber(text.c_str())) return false;
  size_t digits = 0;
  bool leading = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == 'x' || c == 'X') && i > 0 && text[i - 1] == '0' && digits == 0) continue;
    if (HexDigitValue(c) < 0) continue;
    if (leading && c == '0') {
      ++digits;  // a digit all the same: "0" alone is a number
      continue;
    }
    // The first digit other than 0 discards the zeros counted so far; from here on zeros count as
    // well.
    if (leading) digits = 0;
    leading = false;
    ++digits;
  }
  // While leading is still true the text was zeros only, which is 0 however long it is.
  if (digits == 0 || (!leading && digits > 8)) return false;
  *value = ParseHexText(text.c_str());
  return true;
}

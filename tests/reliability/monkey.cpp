// monkey: random user sessions against qvBurn or qvProbe, headless.
//
//   monkey PROGRAM burn|probe IDS_HEADER... --work DIR [--seed N] [--runs N]
//          [--actions N] [--timeout SECONDS]
//
// Each run writes a random world (EEPROM size and content, chip, faults on
// random calls, unplugging after a random number of calls) and a script of
// random actions on the control ids found in the headers (clicks, typing and
// pasting of random and hostile text, choices, focus moves, keys), then runs
// the program and checks:
//  - it ends by itself within the timeout, with status 0 and nothing from the
//    sanitizers on standard error (crash, leak, undefined behaviour);
//  - every message box carries the program's title, and every script error is
//    one a random action may earn (a disabled, hidden or read-only control, a
//    control of another kind or of another window, a missing entry);
//  - qvBurn: a run ends with at most one "Write EPROM", after a "show" of the
//    identity and string edits. After "EPROM was programmed successfully" the
//    EEPROM file holds a valid image with the IDs and texts shown; after any
//    other outcome, words the write did not reach hold what they held before.
// A failing run keeps its files in DIR/run-N and the monkey exits 1.
#include <sys/stat.h>
#include <unistd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config_image.h"
#include "program_run.h"
#include "string_area.h"
#include "validation.h"

namespace {

const char kBurnTitle[] = "QV6150/QV6250/QV6260/QV6270 EPROM Programmer";
const char kProbeTitle[] = "QV6200 Custom Property Demo";
const int kWriteEprom = 1126;
const int kReadEprom = 3;
const int kExit = 1127;
// Shown before the last write: vendor and product ID, the three strings.
const int kShownIds[] = {1014, 1016, 1088, 1089, 1090};

// What a script error may say after a random action.
const char *const kOwnedErrors[] = {"is disabled", "is hidden",   "is read-only",
                                    "has no entry", "is not a",    "cannot take the focus",
                                    "no control"};

const char *const kEntries[] = {"None",          "AC97",      "MSP34x5G (I2S)", "4052",
                                "MSP34x5G",      "OEM Tuner", "LG TALN-H200T",  "FORWARD 801FR",
                                "SAMSUNG 3081",  "1",         "2",              "4",
                                "Philips FI1236"};

const char *const kHostile[] = {
    "",        "%s%s%n%x", "\"quoted\"", "\\x00\\xff\\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
    "\xff\xfe\xc0\x80", "0x", "-1", "ffffffff", "123456789abcdef", "  7  ", "\t", "g", "fffffffff0"};

struct Options {
  std::string program;
  bool burn = true;
  std::vector<int> ids;
  std::string work;
  uint64_t seed = 1;
  int runs = 10;
  int actions = 100;
  int timeout = 60;
};

class Rng {
 public:
  explicit Rng(uint64_t seed) : gen_(seed) {}
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(gen_() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<uint32_t>(percent); }
  template <size_t N>
  const char *Of(const char *const (&list)[N]) {
    return list[Below(N)];
  }

 private:
  std::mt19937_64 gen_;
};

// Every "#define NAME NUMBER" of the headers, without repeats.
std::vector<int> IdsOf(const std::vector<std::string> &headers) {
  std::vector<int> ids;
  for (const std::string &h : headers) {
    std::istringstream in(ReadFile(h));
    std::string line;
    while (std::getline(in, line)) {
      char name[128];
      int value;
      if (sscanf(line.c_str(), " #define %127s %d", name, &value) == 2 && value >= 0) {
        bool seen = false;
        for (int id : ids) seen = seen || id == value;
        if (!seen) ids.push_back(value);
      }
    }
  }
  return ids;
}

std::string Quote(const std::string &text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x80) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string RandomText(Rng &rng) {
  if (rng.Chance(25)) return rng.Of(kHostile);
  std::string text;
  const uint32_t n = rng.Chance(10) ? 60 + rng.Below(300) : rng.Below(12);
  static const char kHex[] = "0123456789abcdefABCDEF";
  for (uint32_t i = 0; i < n; ++i) {
    if (rng.Chance(70)) {
      text += kHex[rng.Below(sizeof kHex - 1)];
    } else if (rng.Chance(80)) {
      text += static_cast<char>(' ' + rng.Below(95));
    } else {
      text += static_cast<char>(rng.Below(256));
    }
  }
  return text;
}

std::string RandomAction(Rng &rng, const Options &o) {
  const int id = o.ids[rng.Below(static_cast<uint32_t>(o.ids.size()))];
  const uint32_t kind = rng.Below(100);
  if (kind < 40) return "click " + std::to_string(id);
  if (kind < 60) return "type " + std::to_string(id) + " " + Quote(RandomText(rng));
  if (kind < 70) return "paste " + std::to_string(id) + " " + Quote(RandomText(rng));
  if (kind < 80) {
    const std::string entry = rng.Chance(80) ? rng.Of(kEntries) : RandomText(rng);
    return "choose " + std::to_string(id) + " " + Quote(entry);
  }
  if (kind < 88) return "focus " + std::to_string(id);
  // Enter is qvBurn's Read or Write button, qvProbe's Exit.
  if (kind < 90) return o.burn ? "click " + std::to_string(kReadEprom) : "key enter";
  if (kind < 92) return "show all";
  if (o.burn && kind < 96) return "click " + std::to_string(kReadEprom);
  return "show " + std::to_string(id);
}

std::string SignedImage(const std::string &example) {
  return ReadFile(example);
}

struct World {
  std::string toml;
  std::string eeprom;  // initial content, empty for none
};

World RandomWorld(Rng &rng, const std::string &signedImage) {
  World w;
  std::ostringstream t;
  static const int kChips[] = {17, 18, 19, 20, 18, 3};
  static const int kConfigs[] = {0x10, 0x18, 0x08, 0x50, 0x00};
  t << "[[device]]\nname = \"USB 6250 Video\"\n";
  t << "chip_id = " << kChips[rng.Below(6)] << "\nchip_config = " << kConfigs[rng.Below(5)] << "\n";
  if (rng.Chance(30)) t << "unplug_after = " << 1 + rng.Below(rng.Chance(50) ? 100 : 1500) << "\n";
  if (rng.Chance(90)) {
    const unsigned size = rng.Chance(30) ? 128 : 256;
    t << "[device.eeprom]\nsize = " << size << "\nfile = \"eeprom.bin\"\n";
    if (rng.Chance(5)) t << "ready = false\n";
    std::string content = rng.Chance(60) ? signedImage : std::string(256, '\xff');
    for (uint32_t n = rng.Chance(50) ? rng.Below(8) : 0; n > 0; --n) {
      content[rng.Below(256)] = static_cast<char>(rng.Below(256));
    }
    w.eeprom = content.substr(0, size);
  }
  static const char *const kCalls[] = {"get", "set"};
  static const int kProperties[] = {0x1007, 0x1008, 0x1008, 0x1001, 0x1002};
  static const int kTimes[] = {1, 2, 9, 10, 11, 100};
  for (uint32_t n = rng.Chance(60) ? 1 + rng.Below(3) : 0; n > 0; --n) {
    t << "[[device.fault]]\n";
    if (rng.Chance(80)) t << "call = \"" << kCalls[rng.Below(2)] << "\"\n";
    if (rng.Chance(80)) t << "property = " << kProperties[rng.Below(5)] << "\n";
    if (rng.Chance(60)) t << "sub_address = " << 4 * rng.Below(64) << "\n";
    t << "times = " << kTimes[rng.Below(6)] << "\n";
  }
  w.toml = t.str();
  return w;
}

// The quoted text of the last "ctl ID "TEXT" ..." line, unescaped.
bool ShownText(const std::vector<std::string> &lines, int id, std::string *text) {
  const std::string head = "ctl " + std::to_string(id) + " \"";
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::string &l = *it;
    if (l.compare(0, head.size(), head) != 0) continue;
    text->clear();
    for (size_t i = head.size(); i < l.size() && l[i] != '"'; ++i) {
      if (l[i] != '\\') {
        *text += l[i];
        continue;
      }
      const char e = l[++i];
      if (e == 'x') {
        *text += static_cast<char>(strtol(l.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        *text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    return true;
  }
  return false;
}

std::string Ascii(const ConfigImage &img, int slot) {
  uint16_t units[kMaxSlotTextUnits];
  const size_t n = ReadSlotText(img, slot, units, kMaxSlotTextUnits);
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (units[i] >= 0x80) return "\x01";  // not comparable byte for byte
    s += static_cast<char>(units[i]);
  }
  return s;
}

// What is wrong with the run, or "".
std::string Check(const Options &o, const std::string &dir, const ProgramRun &run, const World &w,
                  bool wrote) {
  const std::string end = EndFault(run);
  if (!end.empty()) return end;
  const std::vector<std::string> lines = Lines(run.transcript);
  const std::string title = std::string("box \"") + (o.burn ? kBurnTitle : kProbeTitle) + "\"";
  std::string lastBox;
  for (const std::string &l : lines) {
    if (l.compare(0, 4, "box ") == 0) {
      if (l.compare(0, title.size(), title) != 0) return "a box not of the program: " + l;
      lastBox = l;
    }
    if (l.compare(0, 6, "error ") == 0) {
      bool owned = false;
      for (const char *e : kOwnedErrors) owned = owned || l.find(e) != std::string::npos;
      if (!owned) return "an error no action explains: " + l;
    }
  }
  if (!o.burn || w.eeprom.empty()) return "";

  const std::string after = ReadFile(dir + "/eeprom.bin");
  if (after.size() != w.eeprom.size()) return "the EEPROM file changed size";
  if (!wrote) return after == w.eeprom ? "" : "the EEPROM file changed without a write";
  ConfigImage img;
  memset(&img, 0, sizeof img);
  memcpy(&img, after.data(), after.size());
  if (lastBox.find("\"EPROM was programmed successfully\"") != std::string::npos) {
    if (const char *fault = FirstValidationFault(img)) {
      return std::string("a successful write left an invalid image: ") + fault;
    }
    std::string shown;
    char hex[16];
    snprintf(hex, sizeof hex, "%x", GetVendorId(img));
    if (ShownText(lines, 1014, &shown) && shown != hex) return "vendor ID " + std::string(hex) + " not shown";
    snprintf(hex, sizeof hex, "%x", GetProductId(img));
    if (ShownText(lines, 1016, &shown) && shown != hex) return "product ID " + std::string(hex) + " not shown";
    for (int kind = 0; kind < 3; ++kind) {
      const std::string text = Ascii(img, KindSlot(img, static_cast<StringKind>(kind)));
      if (text == "\x01" || after.size() < kImageSize) continue;  // strings may lie past 128
      if (ShownText(lines, 1088 + kind, &shown) && shown != text) return "string \"" + text + "\" not shown";
    }
    return "";
  }
  // A refused or failed write: the signature word is written first and only
  // when it differs; a refused write (validation, no device) writes nothing.
  if (lastBox.find("\"Error while writing EPROM\"") == std::string::npos && after != w.eeprom) {
    return "the EEPROM file changed although the write did not run: " + lastBox;
  }
  return "";
}

bool ParseOptions(int argc, char **argv, Options *o) {
  if (argc < 4) return false;
  o->program = argv[1];
  o->burn = std::string(argv[2]) == "burn";
  std::vector<std::string> headers;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--work" && value) o->work = argv[++i];
    else if (a == "--seed" && value) o->seed = strtoull(argv[++i], nullptr, 0);
    else if (a == "--runs" && value) o->runs = atoi(argv[++i]);
    else if (a == "--actions" && value) o->actions = atoi(argv[++i]);
    else if (a == "--timeout" && value) o->timeout = atoi(argv[++i]);
    else if (a[0] != '-') headers.push_back(a);
    else return false;
  }
  o->ids = IdsOf(headers);
  return !o->work.empty() && !o->ids.empty();
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    fprintf(stderr, "usage: monkey PROGRAM burn|probe IDS_HEADER... --work DIR [--seed N] "
                    "[--runs N] [--actions N] [--timeout SECONDS]\n");
    return 2;
  }
  // The example image sits beside the tests' sources.
  const std::string signedImage = SignedImage(QV_SIGNED_EXAMPLE);
  mkdir(o.work.c_str(), 0755);
  Rng rng(o.seed);
  long actions = 0, writes = 0, boxes = 0;
  for (int run = 0; run < o.runs; ++run) {
    const std::string dir = o.work + "/run-" + std::to_string(run);
    mkdir(dir.c_str(), 0755);
    const World w = RandomWorld(rng, signedImage);
    WriteFile(dir + "/world.toml", w.toml);
    if (!w.eeprom.empty()) WriteFile(dir + "/eeprom.bin", w.eeprom);
    else unlink((dir + "/eeprom.bin").c_str());
    std::string script;
    const int n = 1 + static_cast<int>(rng.Below(static_cast<uint32_t>(o.actions)));
    for (int i = 0; i < n; ++i) {
      std::string action = RandomAction(rng, o);
      // The last write is the one the EEPROM file is checked against.
      if (action == "click " + std::to_string(kWriteEprom) || action == "click " + std::to_string(kExit)) {
        action = "show " + std::to_string(kExit);
      }
      script += action + "\n";
    }
    const bool wrote = o.burn && rng.Chance(70);
    if (wrote) {
      script += "show";
      for (int id : kShownIds) script += " " + std::to_string(id);
      script += "\nclick " + std::to_string(kWriteEprom) + "\n";
      ++writes;
    }
    WriteFile(dir + "/script", script);
    const ProgramRun ran = RunProgram(o.program, dir, o.timeout);
    const std::string wrong = Check(o, dir, ran, w, wrote);
    actions += n;
    const std::string &transcript = ran.transcript;
    for (size_t at = 0; (at = transcript.find("\nbox ", at)) != std::string::npos; ++at) ++boxes;
    if (!wrong.empty()) {
      printf("run %d (seed %llu): %s\n  files in %s\n", run, static_cast<unsigned long long>(o.seed),
             wrong.c_str(), dir.c_str());
      return 1;
    }
  }
  printf("%d runs, %ld actions, %ld writes checked, %ld message boxes, seed %llu: no fault\n", o.runs,
         actions, writes, boxes, static_cast<unsigned long long>(o.seed));
  return 0;
}

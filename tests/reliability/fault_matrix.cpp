// fault_matrix: every fault at every step of a transfer, through the real
// programs, headless.
//
//   fault_matrix QVBURN QVPROBE --work DIR [--stride N] [--family NAME]
//
// The families (the table kFamilies below) are generated, not written out:
//   write_word   qvBurn writes a fresh template over a signed 256-byte part;
//                the write of word w (sub-address 4w) fails 1, 9 or 10 times
//   read_word    qvBurn reads the signed part at start; the read of word w
//                fails once
//   unplug_start the board is unplugged after each driver call k of the
//                start-up read
//   unplug_write the same after each driver call of the write
//   unplug_probe the same after each driver call of a qvProbe session
//                (property read and write, I2C select, write and read, GPIO)
// Driver calls are counted from the trace of a run without faults (the
// baseline), which also gives the image the write puts on the part.
// Every case: no crash, no hang, nothing from the sanitizers; a failure is
// never reported as success; every word of the part holds the image's bytes
// or what it held before, and exactly the image after a reported success.
// --stride N runs every Nth case of each family (always its first and last).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

const char kBurnTitle[] = "QV6150/QV6250/QV6260/QV6270 EPROM Programmer";
const char kSuccess[] = "\"EPROM was programmed successfully\"";
const char kWriteError[] = "\"Error while writing EPROM\"";
const char kReadError[] = "\"Error while reading EPROM\"";
const char kUnplugged[] = "Device unplugged";
const int kWords = 64;
const int kTimeout = 60;

// A template over the signed part, then "Write EPROM".
const char kWriteScript[] = "click 1091\nclick 1126\n";
const char kProbeScript[] =
    "type 1003 101c\nclick 1005\ntype 1003 100b\ntype 1004 42\nclick 1006\n"
    "type 1027 42\nclick 1022\ntype 1009 10\ntype 1010 7\nclick 1007\ntype 1009 10\nclick 1008\n"
    "type 1020 3\nclick 1028\nclick 1021\nclick 1\n";

struct Env {
  std::string qvburn, qvprobe, work, signedImage;
  // From the baselines.
  std::string image;       // what a clean write leaves on the part
  long startCalls = 0;     // driver calls of qvBurn's start-up read
  long writeCalls = 0;     // driver calls of template and write after it
  long probeCalls = 0;     // driver calls of the qvProbe session
  std::string probeTranscript;
};

struct Case {
  std::string name;
  bool probe = false;
  std::string world;  // [[device]] body after the name line
  std::string script;
  // Checks the finished run; "" when it is right.
  std::function<std::string(const ProgramRun &, const std::string &eeprom)> check;
};

std::string World(const std::string &extra, bool eeprom) {
  std::string w = "trace = \"trace.log\"\n[[device]]\nname = \"USB 6250 Video\"\n";
  w += extra;
  if (eeprom) w += "[device.eeprom]\nsize = 256\nfile = \"eeprom.bin\"\n";
  return w;
}

std::string Fault(const char *call, int subAddress, int times) {
  return std::string("[[device.fault]]\ncall = \"") + call + "\"\nproperty = 0x1008\nsub_address = " +
         std::to_string(subAddress) + "\ntimes = " + std::to_string(times) + "\n";
}

long DriverCalls(const std::string &trace) {
  long n = 0;
  for (const std::string &l : Lines(trace)) n += l.compare(0, 4, "set ") == 0 || l.compare(0, 4, "get ") == 0;
  return n;
}

bool Has(const ProgramRun &r, const std::string &text) {
  return r.transcript.find(text) != std::string::npos;
}

// Each word is the image's or the one before; "" when so.
std::string WordsFromEither(const Env &e, const std::string &after) {
  if (after.size() != e.signedImage.size()) return "the EEPROM file changed size";
  for (int w = 0; w < kWords; ++w) {
    const std::string now = after.substr(4 * w, 4);
    if (now != e.image.substr(4 * w, 4) && now != e.signedImage.substr(4 * w, 4)) {
      return "word " + std::to_string(w) + " is neither the image's nor the old one";
    }
  }
  return "";
}

// What a write's outcome must be: success exactly with the image on the
// part, else the error and words from either.
std::string WriteOutcome(const Env &e, const ProgramRun &r, const std::string &after, bool mustFail) {
  if (Has(r, kSuccess)) {
    if (mustFail) return "a failed write reported as success";
    return after == e.image ? "" : "success reported, but the part does not hold the image";
  }
  if (!mustFail) return "a write that should succeed did not: " + r.transcript;
  return WordsFromEither(e, after);
}

std::vector<Case> WriteWord(const Env &e) {
  std::vector<Case> cases;
  for (int w = 0; w < kWords; ++w) {
    for (int times : {1, 9, 10}) {
      Case c;
      c.name = "write_word_" + std::to_string(w) + "_fails_" + std::to_string(times);
      c.world = World(Fault("set", 4 * w, times), true);
      c.script = kWriteScript;
      // Ten failures use up every attempt, whatever the word holds.
      const bool fails = times >= 10;
      c.check = [&e, w, fails](const ProgramRun &r, const std::string &after) {
        if (fails && !Has(r, kWriteError)) return std::string("no \"Error while writing EPROM\"");
        std::string why = WriteOutcome(e, r, after, fails);
        if (why.empty() && fails && after.substr(4 * w, 4) != e.signedImage.substr(4 * w, 4)) {
          why = "the failed word changed";
        }
        return why;
      };
      cases.push_back(c);
    }
  }
  return cases;
}

std::vector<Case> ReadWord(const Env &e) {
  std::vector<Case> cases;
  for (int w = 0; w < kWords; ++w) {
    Case c;
    c.name = "read_word_" + std::to_string(w);
    c.world = World(Fault("get", 4 * w, 1), true);
    // Word 0 fails in the signature test at start (a template follows, no
    // word is read); word 32 in the mirror test (the signature stays in the
    // buffer: 32 words, none failing). Every other failure is reported.
    const bool reported = w != 0 && w != 32;
    c.check = [&e, reported](const ProgramRun &r, const std::string &after) {
      if (reported && !Has(r, kReadError)) return std::string("the failed read was not reported");
      if (!reported && Has(r, kReadError)) return std::string("a read error without a failed word");
      return after == e.signedImage ? std::string() : std::string("a read changed the part");
    };
    cases.push_back(c);
  }
  return cases;
}

std::vector<Case> UnplugStart(const Env &e) {
  std::vector<Case> cases;
  for (long k = 1; k <= e.startCalls; ++k) {
    Case c;
    c.name = "unplug_start_" + std::to_string(k);
    c.world = World("unplug_after = " + std::to_string(k) + "\n", true);
    c.check = [&e](const ProgramRun &, const std::string &after) {
      return after == e.signedImage ? std::string() : std::string("a read changed the part");
    };
    cases.push_back(c);
  }
  return cases;
}

std::vector<Case> UnplugWrite(const Env &e) {
  std::vector<Case> cases;
  for (long k = e.startCalls; k <= e.startCalls + e.writeCalls; ++k) {
    Case c;
    c.name = "unplug_write_" + std::to_string(k - e.startCalls);
    c.world = World("unplug_after = " + std::to_string(k) + "\n", true);
    c.script = kWriteScript;
    const bool fails = k < e.startCalls + e.writeCalls;
    c.check = [&e, fails](const ProgramRun &r, const std::string &after) {
      return WriteOutcome(e, r, after, fails);
    };
    cases.push_back(c);
  }
  return cases;
}

std::vector<Case> UnplugProbe(const Env &e) {
  std::vector<Case> cases;
  for (long k = 1; k <= e.probeCalls; ++k) {
    Case c;
    c.name = "unplug_probe_" + std::to_string(k);
    c.probe = true;
    c.world = World("unplug_after = " + std::to_string(k) + "\n[[device.i2c]]\naddress = 0x42\n", false);
    c.script = kProbeScript;
    const bool fails = k < e.probeCalls;
    c.check = [&e, fails](const ProgramRun &r, const std::string &) {
      if (!fails) return r.transcript == e.probeTranscript ? std::string() : "differs: " + r.transcript;
      return Has(r, kUnplugged) ? std::string() : "the unplugging was not reported: " + r.transcript;
    };
    cases.push_back(c);
  }
  return cases;
}

struct Family {
  const char *name;
  std::vector<Case> (*make)(const Env &);
};
const Family kFamilies[] = {
    {"write_word", WriteWord},     {"read_word", ReadWord},       {"unplug_start", UnplugStart},
    {"unplug_write", UnplugWrite}, {"unplug_probe", UnplugProbe},
};

// Runs one case in its own folder; the files stay there.
ProgramRun Run(const Env &e, const std::string &dir, bool probe, const std::string &world,
               const std::string &script, std::string *eeprom) {
  mkdir(dir.c_str(), 0755);
  WriteFile(dir + "/world.toml", world);
  WriteFile(dir + "/script", script);
  WriteFile(dir + "/eeprom.bin", e.signedImage);
  unlink((dir + "/trace.log").c_str());
  ProgramRun r = RunProgram(probe ? e.qvprobe : e.qvburn, dir, kTimeout);
  *eeprom = ReadFile(dir + "/eeprom.bin");
  return r;
}

bool Baselines(Env &e) {
  std::string after;
  const std::string dir = e.work + "/baseline";
  ProgramRun r = Run(e, dir + "-start", false, World("", true), "", &after);
  e.startCalls = DriverCalls(ReadFile(dir + "-start/trace.log"));
  r = Run(e, dir + "-write", false, World("", true), kWriteScript, &after);
  e.writeCalls = DriverCalls(ReadFile(dir + "-write/trace.log")) - e.startCalls;
  e.image = after;
  if (!EndFault(r).empty() || !Has(r, kSuccess) || e.image == e.signedImage) {
    fprintf(stderr, "baseline write: %s%s\n", EndFault(r).c_str(), r.transcript.c_str());
    return false;
  }
  r = Run(e, dir + "-probe", true, World("[[device.i2c]]\naddress = 0x42\n", false), kProbeScript, &after);
  e.probeCalls = DriverCalls(ReadFile(dir + "-probe/trace.log"));
  e.probeTranscript = r.transcript;
  if (!EndFault(r).empty() || Has(r, "box ")) {
    fprintf(stderr, "baseline probe: %s%s\n", EndFault(r).c_str(), r.transcript.c_str());
    return false;
  }
  return e.startCalls > 0 && e.writeCalls > 0 && e.probeCalls > 0;
}

}  // namespace

int main(int argc, char **argv) {
  Env e;
  int stride = 1;
  std::string only;
  if (argc < 3) {
    fprintf(stderr, "usage: fault_matrix QVBURN QVPROBE --work DIR [--stride N] [--family NAME]\n");
    return 2;
  }
  e.qvburn = argv[1];
  e.qvprobe = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--work") e.work = argv[i + 1];
    else if (a == "--stride") stride = atoi(argv[i + 1]);
    else if (a == "--family") only = argv[i + 1];
  }
  if (e.work.empty() || stride < 1) return 2;
  mkdir(e.work.c_str(), 0755);
  e.signedImage = ReadFile(QV_SIGNED_EXAMPLE);
  if (!Baselines(e)) return 1;
  printf("baseline: start-up read %ld driver calls, template and write %ld, qvProbe session %ld\n",
         e.startCalls, e.writeCalls, e.probeCalls);

  int failures = 0, total = 0;
  for (const Family &f : kFamilies) {
    if (!only.empty() && only != f.name) continue;
    const std::vector<Case> cases = f.make(e);
    int ran = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
      if (i % stride != 0 && i + 1 != cases.size()) continue;
      const Case &c = cases[i];
      std::string after;
      const ProgramRun r = Run(e, e.work + "/" + c.name, c.probe, c.world, c.script, &after);
      std::string why = EndFault(r);
      if (why.empty()) why = c.check(r, after);
      if (why.empty() && !c.probe && r.transcript.find(std::string("box \"") + kBurnTitle) == std::string::npos &&
          r.transcript.find("box ") != std::string::npos) {
        why = "a box not of the program";
      }
      if (!why.empty()) {
        printf("FAIL %s: %s (files in %s/%s)\n", c.name.c_str(), why.c_str(), e.work.c_str(),
               c.name.c_str());
        ++failures;
      }
      ++ran;
    }
    printf("%-13s %4d of %4zu cases\n", f.name, ran, cases.size());
    total += ran;
  }
  printf("%d cases, %d failures\n", total, failures);
  return failures == 0 ? 0 : 1;
}

// The world file reader on arbitrary text. The reader opens the trace file
// (creating it) and reads EEPROM files, so inputs run in a private folder
// with a few files of each kind, and an input that could name a path outside
// it (a '/', also written as a \u escape) is passed over. A trace file an
// input creates is removed again after the run.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fuzz_check.h"
#include "world.h"

namespace {

std::string g_dir;

// File name and size (-1: a folder).
struct Fixture {
  const char *name;
  int size;
};
const Fixture kFixtures[] = {
    {"eeprom.bin", 256}, {"small.bin", 128}, {"odd.bin", 7}, {"trace.log", 0}, {"dir", -1},
};

bool IsFixture(const std::string &path) {
  for (const Fixture &f : kFixtures) {
    if (path == g_dir + "/" + f.name) return true;
  }
  return false;
}

void RemoveFolder() {
  for (const Fixture &f : kFixtures) {
    const std::string path = g_dir + "/" + f.name;
    if (f.size < 0) rmdir(path.c_str()); else unlink(path.c_str());
  }
  rmdir(g_dir.c_str());
}

bool MayNameOutside(const std::string &text) {
  if (text.find('/') != std::string::npos) return true;
  std::string lower(text);
  for (char &c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower.find("u002f") != std::string::npos || lower.find("u0000002f") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char folder[] = "/tmp/qv-world-fuzz.XXXXXX";
  FUZZ_CHECK(mkdtemp(folder) != nullptr, "a private folder");
  g_dir = folder;
  for (const Fixture &f : kFixtures) {
    const std::string path = g_dir + "/" + f.name;
    if (f.size < 0) {
      mkdir(path.c_str(), 0755);
      continue;
    }
    FILE *file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "a fixture file");
    for (int i = 0; i < f.size; ++i) fputc(i & 0xFF, file);
    fclose(file);
  }
  atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  if (MayNameOutside(text)) return 0;
  qvsim::WorldDesc world;
  std::string error;
  const bool ok = qvsim::ParseWorld(text, "fuzz.toml", g_dir, &world, &error);
  if (!world.tracePath.empty() && !IsFixture(world.tracePath)) unlink(world.tracePath.c_str());

  if (!ok) {
    if (error.find('\n') != std::string::npos) fprintf(stderr, "message: [%s]\n", error.c_str());
    FUZZ_CHECK(error.compare(0, 10, "fuzz.toml:") == 0, "a message names the file");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "a message is one line");
    return 0;
  }
  for (const qvsim::DeviceDesc &d : world.devices) {
    if (d.eeprom.present) {
      FUZZ_CHECK(d.eeprom.size == 128 || d.eeprom.size == 256, "an EEPROM of 128 or 256 bytes");
      FUZZ_CHECK(d.eeprom.content.size() == d.eeprom.size, "the content fills the EEPROM");
    }
    for (size_t i = 0; i < d.i2c.size(); ++i) {
      FUZZ_CHECK(!(d.eeprom.present && d.i2c[i].address == 0xA0), "0xa0 is the EEPROM's");
      for (size_t j = 0; j < i; ++j) FUZZ_CHECK(d.i2c[i].address != d.i2c[j].address, "one device per address");
    }
  }
  return 0;
}

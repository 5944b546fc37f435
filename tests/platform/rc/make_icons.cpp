// Writes the test script's icons: make_icons DIR writes DIR/app.ico (32x32
// and 16x16) and DIR/small.ico (16x16), the shapes the programs use.
#include <stdio.h>

#include <string>

#include "ico_writer.h"

namespace {

bool Write(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fputs("usage: make_icons DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  if (!Write(dir + "/app.ico", MakeIco({{32, 1}, {16, 2}})) ||
      !Write(dir + "/small.ico", MakeIco({{16, 7}}))) {
    fprintf(stderr, "make_icons: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

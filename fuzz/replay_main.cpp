// Runs a fuzz target over files without libFuzzer, for the ordinary build:
// every argument is a file or a folder of files (names starting with '.'
// are skipped). A failing input aborts inside the target, which fails the
// test; each file's name is printed first so the failure names its input.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

bool RunFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  fprintf(stderr, "%s\n", path.c_str());
  // A block of exactly the input's size (never a null pointer), as libFuzzer
  // hands it over.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.empty() ? 1 : bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  LLVMFuzzerTestOneInput(exact.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  size_t ran = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    struct stat st;
    if (stat(arg.c_str(), &st) != 0) {
      fprintf(stderr, "%s: no such file or folder\n", arg.c_str());
      return 1;
    }
    std::vector<std::string> files;
    if (S_ISDIR(st.st_mode)) {
      DIR *d = opendir(arg.c_str());
      if (d == nullptr) return 1;
      while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') files.push_back(arg + "/" + e->d_name);
      }
      closedir(d);
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(arg);
    }
    for (const std::string &f : files) {
      if (!RunFile(f)) return 1;
      ++ran;
    }
  }
  printf("replayed %zu inputs\n", ran);
  return ran > 0 ? 0 : 1;
}

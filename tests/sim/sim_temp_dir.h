// A scratch folder per test, removed with everything in it afterwards.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Gives a test its own folder under /tmp, made in the constructor and removed in the destructor,
// and reads and writes files in it by relative name. The text and byte forms share one binary
// path: WriteBytes goes through Write, while ReadBytes and Lines go through Read, so bytes pass
// unchanged. Copying is deleted because two owners would both remove the same folder.
class SimTempDir {
 public:
  SimTempDir() {
    char pattern[] = "/tmp/qvsim-XXXXXX";
    const char *made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
  }
  ~SimTempDir() {
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove() needs empty.
    // FTW_PHYS removes links without following them.
    nftw(
        path_.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  SimTempDir(const SimTempDir &) = delete;
  SimTempDir &operator=(const SimTempDir &) = delete;

  const std::string &path() const { return path_; }
  std::string File(const std::string &name) const { return path_ + "/" + name; }

  void Write(const std::string &name, const std::string &content) const {
    std::ofstream(File(name), std::ios::binary) << content;
  }
  void WriteBytes(const std::string &name, const std::vector<uint8_t> &bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string Read(const std::string &name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<uint8_t> ReadBytes(const std::string &name) const {
    std::string s = Read(name);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  std::vector<std::string> Lines(const std::string &name) const {
    std::istringstream in(Read(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_;
};

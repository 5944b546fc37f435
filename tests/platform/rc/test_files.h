// Reading what the tools under test wrote.
#pragma once

#include <stdio.h>

#include <string>

// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::string &path) {
  std::string out;
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

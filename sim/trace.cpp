/*
 * Formats the line for a property call and appends lines to the trace file under a mutex. Open
 * takes no lock, so it must come before threads share the Trace; Simulation::Create opens it
 * before handing it to the boards.
 */
#include "trace.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "host.h"

namespace qvsim {

std::string FormatCallLine(bool set, uint32_t id, const uint8_t *bytes, size_t count,
                           int32_t result) {
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    char pair[3];
    snprintf(pair, sizeof pair, "%02x", bytes[i]);
    hex += pair;
  }
  char head[32];
  snprintf(head, sizeof head, "%s 0x%04x", set ? "set" : "get", (unsigned)id);
  char tail[24];
  // As unsigned, a negative result shows its bits: -2147467259 prints as 0x80004005.
  snprintf(tail, sizeof tail, "-> 0x%08x", (unsigned)result);
  std::string line = head;
  if (set && !hex.empty()) line += " " + hex;
  line += " ";
  line += tail;
  if (!set && !hex.empty()) line += " " + hex;
  return line;
}

Trace::~Trace() {
  if (fd_ >= 0) close(fd_);
}

bool Trace::Open(const std::string &path, std::string *why) {
  // Opened before the old descriptor is closed, so a failure leaves the earlier trace running.
  int fd = HostOpen(path, FileMode::Append);
  if (fd < 0) {
    *why = "cannot open " + path + ": " + strerror(errno);
    return false;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return true;
}

void Trace::Write(const std::string &line) {
  if (fd_ < 0) return;
  std::string text = line + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  const char *p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses trace lines, never the program
    // write() may take only part of the text; the lock is still held, so the rest follows
    // directly.
    p += n;
    left -= (size_t)n;
  }
}

}  // namespace qvsim

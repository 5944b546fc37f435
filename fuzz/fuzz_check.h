// What every fuzz target uses: a check that stops the run loudly (libFuzzer
// keeps the input that failed), and a reader that turns the input bytes into
// the target's choices, yielding zeros once the input runs out.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(cond, what)                                                         \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, what, \
              #cond);                                                                  \
      abort();                                                                         \
    }                                                                                  \
  } while (0)

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : p_(data), left_(size) {}
  bool Empty() const { return left_ == 0; }
  size_t Left() const { return left_; }
  uint8_t Byte() {
    if (left_ == 0) return 0;
    --left_;
    return *p_++;
  }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
  // One of n choices (n > 0).
  size_t Pick(size_t n) { return Byte() % n; }
  // Up to n bytes, fewer when the input ends.
  size_t Take(uint8_t *out, size_t n) {
    size_t k = n < left_ ? n : left_;
    for (size_t i = 0; i < k; ++i) out[i] = p_[i];
    p_ += k;
    left_ -= k;
    return k;
  }

 private:
  const uint8_t *p_;
  size_t left_;
};

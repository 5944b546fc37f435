// Draws small 16-colour .ico files for the resource compiler's tests.
#pragma once

#include <string>
#include <vector>

// A 4-bit image of `size` x `size` pixels with a pattern picked by `seed`.
struct IcoImage {
  int size;
  int seed;
};

// The bytes of an .ico file holding `images` in order.
std::string MakeIco(const std::vector<IcoImage> &images);

// SHA-256 of a byte run, as lower-case hex (the log's fingerprint of an image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string Sha256Hex(const uint8_t *data, size_t size);

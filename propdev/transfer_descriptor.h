// Internal to propdev: the descriptor words that announce a register or I2C
// transfer. Each argument is cut to its low byte (`word16` to 16 bits) before
// packing; the driver reads the word in the machine's (little-endian) order.
#pragma once

#include <windows.h>

// Bits 0-7 byte count, 8-15 register number.
inline DWORD PackRegisterDescriptor(ULONG reg, ULONG count) {
  return (count & 0xFF) | (reg & 0xFF) << 8;
}

// Bits 0-7 byte count (or the low byte of word16), 8-15 sub-address, 16-23
// device address, 24-31 sub-address mode (or the high byte of word16).
inline DWORD PackI2cDescriptor(ULONG device, ULONG subAddress, ULONG byte0, ULONG byte3) {
  return (byte0 & 0xFF) | (subAddress & 0xFF) << 8 | (device & 0xFF) << 16 |
         static_cast<DWORD>(byte3 & 0xFF) << 24;
}

// Sub-address modes of byte 3.
enum : ULONG { kI2cNoSubAddress = 0, kI2cSubAddress8 = 1 };

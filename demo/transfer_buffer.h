// The memory a command hands to the device for its one 32-bit value.
//
// The driver takes the length of a data property from the byte count of the
// descriptor set before it, and the dialog passes typed ids and widths of up
// to 255 bytes. A bare 32-bit word would let the driver read or write past it,
// so every command passes this zeroed buffer instead, with the value in its
// first four bytes (little-endian, as the word would lie in memory). Bytes past
// the fourth are 0 on a write (so the fifth byte of a width-5 write is 0) and
// ignored on a read.
#pragma once

#include <windows.h>

struct TransferBuffer {
  BYTE bytes[256];  // more than any 8-bit byte count
};

// Zeroes the buffer and stores `value` in its first four bytes.
void PutTransferValue(TransferBuffer *buffer, DWORD value);
// The 32-bit value in the first four bytes.
DWORD TakeTransferValue(const TransferBuffer *buffer);

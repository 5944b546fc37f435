/*
 * Converts between a 32-bit value and four buffer bytes, lowest first: 0x12345678 is stored as 78
 * 56 34 12.
 */
#include "transfer_buffer.h"

#include <string.h>

void PutTransferValue(TransferBuffer *buffer, DWORD value) {
  memset(buffer->bytes, 0, sizeof(buffer->bytes));
  for (int i = 0; i < 4; ++i) buffer->bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

DWORD TakeTransferValue(const TransferBuffer *buffer) {
  DWORD value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<DWORD>(buffer->bytes[i]) << (8 * i);
  return value;
}

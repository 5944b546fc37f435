// Moving the configuration image between memory and the board's EEPROM (I2C
// device 0xA0, one-byte sub-address, 128 or 256 bytes) in 4-byte words, and
// building a template at dialog start when the board holds no signed image.
//
// Everything goes through the frame's device object g_pDevice; with no device
// the operations report the EEPROM as not detected. Every failure is shown
// with ShowWarning, owned by the given window; nothing here keeps state
// between calls.
#ifndef QV_EPROM_EEPROM_TRANSFER_H
#define QV_EPROM_EEPROM_TRANSFER_H

#include <windows.h>

#include "config_image.h"

constexpr ULONG kEepromAddress = 0xA0;

// Queries device 0xA0. Returns 0 when it is ready (format then holds its
// format word); otherwise sets format to 0, shows "EPROM device not ready"
// (code 21) or "EPROM device not detected" (anything else) and returns the
// code.
LONG CheckEepromDevice(HWND owner, ULONG *format);

// Run once when the dialog opens. A signed EEPROM is read into image (with the
// read's own reports); otherwise a template is built from the chip number and
// configuration word. Returns false, without a message, when there is no
// signed image and the chip is not one of 17..20.
bool DetectEeprom(HWND owner, ConfigImage &image);

// Reads 32 words (a 128-byte part, whose addresses wrap) or 64 words into
// image, pausing 2 ms after every word, then validates what was read.
void ReadEeprom(HWND owner, ConfigImage &image);

// Validates image and writes 32 words when used (the size bookkeeping) is at
// most 128, else 64, each with up to 10 attempts; ends with exactly one box
// saying whether every word went out. The image is not changed.
void WriteEeprom(HWND owner, ConfigImage &image, int used);

#endif  // QV_EPROM_EEPROM_TRANSFER_H

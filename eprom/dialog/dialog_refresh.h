// Writing the programmer dialog's controls from the image, and the enabled
// state of the device sections.
#ifndef QV_EPROM_DIALOG_REFRESH_H
#define QV_EPROM_DIALOG_REFRESH_H

#include <windows.h>

#include <cstdint>

#include "config_image.h"

// The box of each device section (BoardSection order) and the boardDevices
// bit it needs before it can be switched on (0: none).
struct SectionBox {
  int boxId;
  uint8_t needs;
};
extern const SectionBox kSectionBoxes[];

// Rewrites every control from image (the program's image: the handlers that
// each text runs write into it). A hex edit parses back the value just shown;
// a string edit re-places its string, which may move the others. Sections
// whose bit is clear keep their controls' last texts and marks. Leaves edit
// 1220 and the size edits to ShowOemLength.
void RefreshDialog(HWND dialog, const ConfigImage &image);

// Marks section's box with on != 0 and enables or disables its controls; a
// number that is no section does nothing.
void EnableSection(HWND dialog, unsigned section, int on);

// Brightness, Contrast, Hue, Saturation and Sharpness are on exactly when one
// of Sensor (0x01) and Video Decoder (0x02) is fitted, not both.
void EnableDriverDefaults(HWND dialog, uint8_t boardDevices);

#endif  // QV_EPROM_DIALOG_REFRESH_H

// The hexadecimal edits bound to image fields, and the handler that stores a
// typed value: the table says which edit writes which bytes, so the handler
// and the refresh share one description of the bindings.
#ifndef QV_EPROM_EDIT_FIELDS_H
#define QV_EPROM_EDIT_FIELDS_H

#include <windows.h>

#include <cstddef>

#include "config_image.h"

// One edit and the image bytes it shows: width 2 is a little-endian 16-bit
// field, width 1 one byte.
struct BoundEdit {
  int id;
  size_t offset;
  size_t width;
  const char *label;  // the field's name as the dialog shows it
};

struct BoundEditList {
  const BoundEdit *edits;
  size_t count;
};

// The bound edits in the order the refresh writes them.
extern const BoundEditList kIdentityEdits;  // vendor and product ID
extern const BoundEditList kOemI2cEdits;    // OEM slots 0..3
extern const BoundEditList kOemTypeEdits;   // OEM slots 0..3
extern const BoundEditList kPictureEdits;   // Driver Defaults
extern const BoundEditList kGainEdits;      // the gain grid

// Sets edit id to value in bare lowercase hexadecimal ("%x"); a negative size
// shows as its 32-bit two's complement.
void ShowHex(HWND dialog, int id, uint32_t value);

// Shows the field of edit in the image with "%x".
void ShowBoundEdit(HWND dialog, const BoundEdit &edit, const ConfigImage &image);

// On the update notification of a bound edit or of edit 1220 (the OEM
// reserved length): parses the edit's text (at most 79 characters) and stores
// it, cut to the field's width without a word. For 1220 an odd value is
// warned about and raised by 1 before SetOemLength runs with 256; the edit's
// own text stays. Returns true when it handled the command.
bool ApplyEditText(HWND dialog, int id, int code);

#endif  // QV_EPROM_EDIT_FIELDS_H

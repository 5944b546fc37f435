// The one definition of every public GUID, so that program code needs no
// INITGUID (on Windows the same names come from uuid.lib and strmiids.lib).
#define INITGUID
#include <windef.h>

#include <dshow.h>
#include <olectl.h>

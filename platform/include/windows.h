// The Win32 subset used by the programs: base types, kernel services (Sleep,
// code pages, registry) and the user interface. Declared afresh for Linux;
// the definitions live in platform/kernel and platform/user.
#pragma once

#include "windef.h"
#include "winbase.h"
#include "winnls.h"
#include "winreg.h"
#include "winuser.h"

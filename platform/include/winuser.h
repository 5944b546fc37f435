// Owned by the user-interface stand-in (platform/user); filled in there.
#pragma once
#include "windef.h"

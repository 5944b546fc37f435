// Owned by the kernel stand-in (platform/kernel); filled in there.
#pragma once
#include "windef.h"

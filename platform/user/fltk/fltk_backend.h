// The FLTK backend: real windows on an X display (see backend.h for the seam).
#pragma once

#include "backend.h"

const QvBackend *QvFltkBackend(void);

// Replacing a module's imports: the entries of its import address table that
// hold a function imported by name, from whichever DLL.
#pragma once

#include <windows.h>

// Points every import of `name` in `module` at `replacement`; returns the
// function it held, or null when the module does not import it.
void *PatchImport(HMODULE module, const char *name, void *replacement);

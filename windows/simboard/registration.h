// Registration of the simulated board from a world: the filter and page
// classes, one video input device entry per world device in the world's
// order, and the world's HKLM values. What a previous registration wrote is
// taken away first (only that: other devices and keys stay), so the registry
// holds exactly the world that was registered last.
#pragma once

#include <windows.h>

#include <string>

#include "world.h"

namespace qvsim {

// `dll` is the server's path for InprocServer32. False with the reason.
bool RegisterWorld(const WorldDesc &world, const std::string &dll, std::string *why);
// From the registration of `before` to that of `world`, while programs
// enumerate: the entries of boards that stay (same path, same place) are
// never taken away meanwhile; HKLM values are written again only when they
// changed. *devicesChanged: whether any device entry did (a board came,
// went, moved to another place, or was renamed).
bool FollowWorld(const WorldDesc &before, const WorldDesc &world, bool *devicesChanged,
                 std::string *why);
// Takes away everything RegisterWorld wrote.
bool UnregisterWorld(std::string *why);

}  // namespace qvsim

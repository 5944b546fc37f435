// The boards the tool works on: COM for the life of the session, and one
// CPropertyDevice per board, bound as the programs bind theirs (the
// registry's name, the default name, the known names) or, with --device
// NAME, to the first device whose name begins with NAME, or to every device
// in turn (--all).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "property_device.h"

class ComSession {
 public:
  ComSession();
  ~ComSession();
  ComSession(const ComSession &) = delete;
  ComSession &operator=(const ComSession &) = delete;
};

// A bound board; closes its device when it goes.
struct BoundBoard {
  std::string name;
  std::unique_ptr<CPropertyDevice> device;
  BoundBoard() = default;
  BoundBoard(BoundBoard &&) = default;
  ~BoundBoard();
};

struct DeviceListing {
  std::string name;
  bool bound = false;  // has the custom property interface
};

// Every video input device in enumeration order, with whether it binds.
std::vector<DeviceListing> ListDevices();

// The one board a command works on; false when there is none.
bool OpenBoard(bool byName, const std::string &name, BoundBoard *board);

// Every attached board with the custom property interface, in order.
std::vector<BoundBoard> OpenAllBoards();

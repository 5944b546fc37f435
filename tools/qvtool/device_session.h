// The boards the tool works on: COM for the life of the session, and one
// CPropertyDevice per board, bound as the programs bind theirs (the
// registry's name, the default name, the known names) or, with --device
// NAME, to the first device whose name begins with NAME, or to every device
// in turn (--all).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "property_device.h"
#include "tool_output.h"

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
  std::string path;  // the device path: tells boards of one name apart
  std::unique_ptr<CPropertyDevice> device;
  BoundBoard() = default;
  BoundBoard(BoundBoard &&) = default;
  ~BoundBoard();
};

struct DeviceListing {
  std::string name;
  std::string path;
  BoundBoard board;  // bound when the device has the custom property interface
};

// Every video input device in enumeration order, each bound from that one
// enumeration where it binds.
std::vector<DeviceListing> ListDevices();

// The one board a command works on, named as the device actually bound.
// Without --device, the board the programs bind (the registry's name, the
// default name, the known names). With --device, the board at exactly that
// device path, else the board of exactly that name, else the one whose name
// begins with it; when several boards match (exactly, or by prefix with none
// exactly) none is taken and they are named with their paths: a board
// other than the one meant must never be programmed. Returns kExitOk with
// *board bound, else says why and returns kExitUsage (several match) or
// kExitNoDevice.
int OpenOneBoard(const CommandLine &cl, ToolOutput &out, BoundBoard *board);

// ", at PATH" for a result line, or nothing when the device has no path.
std::string AtPath(const std::string &path);

// Where a board is: its place in enumeration order, its name, its path and
// its moniker's display name, which finds the board again without another
// enumeration (enumerating once per board is what makes many boards slow).
struct BoardPlace {
  size_t index = 0;
  std::string name;
  std::string path;
  std::wstring moniker{};  // empty: found some other way, not to be bound again
};

// Every attached board with the custom property interface, in enumeration
// order (the order of `list`), from one enumeration; each is bound once to
// tell, then let go. However many there are: nothing is left out.
std::vector<BoardPlace> FindAllBoards();

// Every video input device of one enumeration, in its order, none bound:
// what the station looks at as often as it looks (binding is left to the
// worker a device gets when it arrives).
std::vector<BoardPlace> ListPlaces();

// Binds the board at `place` on the calling thread (in its apartment) from
// its display name; false when it no longer binds or the name now stands
// for a device at another path.
bool BindPlace(const BoardPlace &place, BoundBoard *board);

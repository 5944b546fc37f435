// Text from outside (device names, paths, other stations' rows) as the tool
// shows it: a terminal acts on control characters (ESC[8m hides what
// follows, OSC sets the window title), so none of them reaches one.
#pragma once

#include <string>

// text with each C0 control, DEL and C1 control (U+0080-U+009F in UTF-8, or
// a byte 0x80-0x9F that is no part of a UTF-8 character) as \xNN, NN its
// code in hex; everything else as given.
std::string ShownText(const std::string &text);

// Files are UTF-8; the image's strings are ANSI text as the dialog's edits
// hold them. (On Linux the ANSI code page is UTF-8 and both are the same.)
#pragma once

#include <string>

std::string Utf8ToAnsi(const std::string &utf8);
std::string AnsiToUtf8(const std::string &ansi);

// The first character of utf8 that the ANSI code page cannot carry (it would
// come back as '?' or another character), or "" when every one comes back.
std::string FirstUncarried(const std::string &utf8);

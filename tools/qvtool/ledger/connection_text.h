// ODBC connection strings as text: KEY=VALUE pairs split by ';', a value in
// braces when it holds ';' ("{a;b}", "}}" for a '}' inside), keys in any case.
// The password must never reach a message, a log or a file, so every text
// shown about a connection goes through RedactConnection or HidePasswords.
#pragma once

#include <string>

// The string with the value of each PWD or Password key (any case, braced or
// not) replaced by ***; everything else as written.
std::string RedactConnection(const std::string &connection);

// text with every password of connection that appears in it replaced by ***
// (for diagnostics that echo what they were given).
std::string HidePasswords(const std::string &text, const std::string &connection);

// The value of the first key named key (any case), braces taken off and "}}"
// made '}'; false when the key is absent.
bool ConnectionValue(const std::string &connection, const std::string &key, std::string *value);

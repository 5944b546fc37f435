// Where the pages are served: "ADDR:PORT" or a bare "PORT" (127.0.0.1 then).
// ADDR is an IP literal, IPv6 in brackets ("[::1]:8080"); no names, so that
// what the server binds is what the Host check compares with. Port 0 asks
// for any free port: the server reports the one it got.
#pragma once

#include <cstdint>
#include <string>

struct ListenAddress {
  std::string ip;     // as typed, without brackets: "127.0.0.1", "::1"
  uint16_t port = 0;
  bool v6 = false;
};

// True and *out set, or false and *error a message for the user, e.g.
// `"8o80" is not a port (0 to 65535)`.
bool ParseListenAddress(const std::string &text, ListenAddress *out, std::string *error);

// "127.0.0.1:8080", "[::1]:8080": the authority a browser sends as Host.
std::string Authority(const ListenAddress &address);

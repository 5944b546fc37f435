/*
 * Splits the text into address and port, then checks the port, then the address, and stops at the
 * first failure with a message quoting the input. The output is filled only after every check has
 * passed, so a refused text leaves it untouched. Authority() puts the two parts together again,
 * for messages and URLs.
 */
#include "listen_address.h"

#include <cctype>

#include <boost/asio/ip/address.hpp>

namespace {

bool ParsePort(const std::string &text, uint16_t *port) {
  // Five digits at most keep the sum under 100000, so it cannot overflow before the range check;
  // "00080" still passes as 80.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

bool ParseListenAddress(const std::string &text, ListenAddress *out, std::string *error) {
  std::string ip = "127.0.0.1";
  std::string port = text;
  bool v6 = false;
  const size_t colon = text.rfind(':');
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      *error = "\"" + text + "\" is not ADDR:PORT (an IPv6 address as [::1]:8080)";
      return false;
    }
    // For "[::1]:8080" the bracket closes at 4: three characters from 1 give "::1", and the port
    // starts at 6.
    ip = text.substr(1, close - 1);
    port = text.substr(close + 2);
    v6 = true;
  } else if (colon != std::string::npos) {
    ip = text.substr(0, colon);
    port = text.substr(colon + 1);
    // The split is at the last colon, so "::1:8080" leaves "::1" here: IPv6 without brackets is
    // refused, not guessed at.
    if (ip.find(':') != std::string::npos) {
      *error = "\"" + text + "\" is not ADDR:PORT (an IPv6 address as [::1]:8080)";
      return false;
    }
  }
  if (text.empty()) {
    *error = "an empty address is not ADDR:PORT (e.g. 127.0.0.1:8080)";
    return false;
  }
  uint16_t number = 0;
  if (colon == std::string::npos && !ParsePort(port, &number)) {
    *error = "\"" + text + "\" is not ADDR:PORT or PORT (e.g. 127.0.0.1:8080)";
    return false;
  }
  if (!ParsePort(port, &number)) {
    *error = "\"" + port + "\" is not a port (0 to 65535) in \"" + text + "\"";
    return false;
  }
  boost::system::error_code ec;
  const boost::asio::ip::address parsed = boost::asio::ip::make_address(ip, ec);
  if (ec || parsed.is_v6() != v6) {
    *error = "\"" + ip + "\" is not an IP address in \"" + text + "\" (" +
             (v6 ? "an IPv6 address in brackets" : "e.g. 127.0.0.1, or [::1] for IPv6") + ")";
    return false;
  }
  out->ip = ip;
  out->port = number;
  out->v6 = v6;
  return true;
}

std::string Authority(const ListenAddress &address) {
  const std::string port = std::to_string(address.port);
  return address.v6 ? "[" + address.ip + "]:" + port : address.ip + ":" + port;
}

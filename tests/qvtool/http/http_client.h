// A real socket client for the server's tests: whole requests as typed (so
// that a test can send no Host, two, or a foreign one) and an event stream
// read line by line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

using HttpReply = boost::beast::http::response<boost::beast::http::string_body>;

// Sends `request` (CRLF line ends as given) to 127.0.0.1:port, reads the
// reply.
HttpReply Exchange(uint16_t port, const std::string &request);
// GET target with the server's own Host and Connection: close.
HttpReply Get(uint16_t port, const std::string &target);

class EventClient {
 public:
  // receiveBuffer: the socket's receive buffer, set before connecting
  // (small for a client that stops reading); 0 leaves the system's.
  explicit EventClient(uint16_t port, int receiveBuffer = 0);
  const boost::beast::http::response<boost::beast::http::empty_body> &Head() const { return parser_.get(); }
  // The next line of the stream without its "\n"; false at its end (closed
  // or reset).
  bool ReadLine(std::string *line);
  // The next event's data (comments skipped); false at the stream's end.
  bool ReadData(std::string *data);
  // Gone at once, with a reset: a browser tab killed.
  void Vanish();

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_{io_};
  boost::beast::flat_buffer buffer_;
  boost::beast::http::response_parser<boost::beast::http::empty_body> parser_;
  std::string pending_;
};

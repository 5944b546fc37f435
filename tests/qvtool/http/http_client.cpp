#include "http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

tcp::endpoint Loopback(uint16_t port) { return tcp::endpoint(asio::ip::make_address("127.0.0.1"), port); }

}  // namespace

HttpReply Exchange(uint16_t port, const std::string &request) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect(Loopback(port));
  asio::write(socket, asio::buffer(request));
  boost::beast::flat_buffer buffer;
  HttpReply reply;
  http::read(socket, buffer, reply);
  return reply;
}

HttpReply Get(uint16_t port, const std::string &target) {
  return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\nConnection: close\r\n\r\n");
}

EventClient::EventClient(uint16_t port, int receiveBuffer) {
  socket_.open(tcp::v4());
  if (receiveBuffer > 0) socket_.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
  socket_.connect(Loopback(port));
  const std::string request =
      "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAccept: text/event-stream\r\n\r\n";
  asio::write(socket_, asio::buffer(request));
  http::read_header(socket_, buffer_, parser_);
  const auto rest = buffer_.data();
  pending_.assign(static_cast<const char *>(rest.data()), rest.size());
  buffer_.consume(buffer_.size());
}

bool EventClient::ReadLine(std::string *line) {
  boost::system::error_code ec;
  const size_t size = asio::read_until(socket_, asio::dynamic_buffer(pending_), '\n', ec);
  if (ec) return false;
  line->assign(pending_, 0, size - 1);
  pending_.erase(0, size);
  return true;
}

bool EventClient::ReadData(std::string *data) {
  std::string line;
  data->clear();
  bool any = false;
  while (ReadLine(&line)) {
    if (line.empty()) {
      if (any) return true;
    } else if (line[0] == ':') {
      continue;
    } else if (line.compare(0, 6, "data: ") == 0) {
      if (any) *data += "\n";
      *data += line.substr(6);
      any = true;
    }
  }
  return false;
}

void EventClient::Vanish() {
  socket_.set_option(asio::socket_base::linger(true, 0));
  boost::system::error_code ec;
  socket_.close(ec);
}

/*
 * Runs the tests' HTTP traffic over real loopback sockets. Exchange, and Get through it, completes
 * one request on its own io_context and throws if any step fails. EventClient keeps its socket
 * open: the constructor reads the response head, moves body bytes that came with it into pending_,
 * and ReadLine serves lines from there before reading more. ReadData assembles events from those
 * lines.
 */
#include "http_client.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

tcp::endpoint Loopback(uint16_t port) { return tcp::endpoint(asio::ip::make_address("127.0.0.1"), port); }

// A server that never answers fails the test instead of hanging it.
const auto kPatience = std::chrono::seconds(20);

}  // namespace

HttpReply Exchange(uint16_t port, const std::string &request) {
  asio::io_context io;
  boost::beast::tcp_stream stream(io);
  boost::beast::flat_buffer buffer;
  HttpReply reply;
  boost::system::error_code result;
  // Set once and not renewed, so connecting, writing and reading share one 20-second limit;
  // running out ends up in result like any other error.
  stream.expires_after(kPatience);
  stream.async_connect(Loopback(port), [&](boost::system::error_code ec) {
    if (ec) return void(result = ec);
    asio::async_write(stream, asio::buffer(request), [&](boost::system::error_code ec, size_t) {
      if (ec) return void(result = ec);
      http::async_read(stream, buffer, reply, [&](boost::system::error_code ec, size_t) { result = ec; });
    });
  });
  io.run();
  if (result) throw boost::system::system_error(result, "no whole reply");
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
  // Reading the header may also take in the first events; they must be copied before consume()
  // invalidates the view.
  pending_.assign(static_cast<const char *>(rest.data()), rest.size());
  buffer_.consume(buffer_.size());
}

bool EventClient::ReadLine(std::string *line) {
  const size_t end = pending_.find('\n');
  if (end != std::string::npos) {  // already here: no trip through Asio
    line->assign(pending_, 0, end);
    pending_.erase(0, end + 1);
    return true;
  }
  boost::system::error_code ec = asio::error::timed_out;
  size_t size = 0;
  // The previous run_for left the context stopped; without restart the next one would return at
  // once.
  io_.restart();
  asio::async_read_until(socket_, asio::dynamic_buffer(pending_), '\n',
                         [&](boost::system::error_code result, size_t n) {
                           ec = result;
                           size = n;
                         });
  // Still not stopped means the read is outstanding. Its handler refers to this frame's locals, so
  // it is cancelled and run to its end before returning.
  if (io_.run_for(kPatience) == 0 || !io_.stopped()) {
    socket_.cancel();
    io_.restart();
    io_.run();
    ADD_FAILURE() << "no line from the event stream in " << kPatience.count() << " s";
    return false;
  }
  if (ec) return false;
  // size counts the newline: "data: x\n" gives 8, of which 7 are kept. Bytes after it stay in
  // pending_ for the next call.
  line->assign(pending_, 0, size - 1);
  pending_.erase(0, size);
  return true;
}

// A blank line ends an event only once data was seen, so the one after a heartbeat comment is
// passed over. Lines "data: a", "data: b", "" give "a\nb".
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
  // With a linger time of zero, close() resets the connection instead of ending it in order.
  socket_.set_option(asio::socket_base::linger(true, 0));
  boost::system::error_code ec;
  socket_.close(ec);
}

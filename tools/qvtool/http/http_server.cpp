#include "http_server.h"

#include <optional>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

struct HttpServer::Impl {
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  std::vector<Route> routes;
  Options options;
  std::shared_ptr<EventHub> events;
  std::thread thread;
};

namespace {

const size_t kHeaderLimit = 8 * 1024;
const size_t kBodyLimit = 64 * 1024;

// One SSE event: every line of the text as a data line (JSON has none, but a
// stray newline must not end the event early or start a field).
void AppendEvent(std::string *out, const std::string &json) {
  *out += "data: ";
  for (char c : json) {
    if (c == '\n')
      *out += "\ndata: ";
    else if (c != '\r')
      *out += c;
  }
  *out += "\n\n";
}

// Everything of one connection runs on the server thread; only the hub's
// wake comes from elsewhere, and it only posts.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, HttpServer::Impl &server)
      : server_(server), stream_(std::move(socket)), heartbeat_(server.io), flush_(server.io) {
    ErrorCode ec;
    const tcp::endpoint local = stream_.socket().local_endpoint(ec);
    local_.ip = local.address().to_string();
    local_.port = local.port();
    local_.loopback = local.address().is_loopback();
    local_.v6 = local.address().is_v6();
  }
  void Start() { ReadRequest(); }

 private:
  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(server_.options.requestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](ErrorCode ec, size_t) { self->OnRequest(ec); });
  }

  void OnRequest(ErrorCode ec) {
    if (ec) return Close();
    const http::request<http::string_body> &request = parser_->get();
    WireRequest wire;
    wire.method = std::string(request.method_string());
    wire.target = std::string(request.target());
    for (auto field = request.find(http::field::host); field != request.end() && field->name() == http::field::host;
         ++field)
      wire.hosts.emplace_back(field->value());
    version_ = request.version();
    Response response;
    try {
      response = Answer(server_.routes, wire, local_);
    } catch (...) {
      response = StatusResponse(500);
    }
    if (response.eventStream && response.status == 200) return StartEvents(response);
    Reply(response, response.status == 200 && request.keep_alive());
  }

  void Reply(const Response &response, bool keepAlive) {
    auto reply = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status),
                                                                     version_);
    for (const auto &header : SecurityHeaders(response)) reply->set(header.first, header.second);
    reply->body() = response.body;
    reply->keep_alive(keepAlive);
    reply->prepare_payload();
    http::async_write(stream_, *reply, [self = shared_from_this(), reply, keepAlive](ErrorCode ec, size_t) {
      if (ec || !keepAlive) return self->Close();
      self->ReadRequest();
    });
  }

  void StartEvents(const Response &response) {
    std::weak_ptr<Connection> weak = shared_from_this();
    auto executor = stream_.get_executor();
    subscription_ = server_.events->Subscribe([weak, executor] {
      asio::post(executor, [weak] {
        if (auto self = weak.lock()) self->OnWake();
      });
    });
    if (!subscription_) return Reply(StatusResponse(503), false);
    stream_.expires_never();
    head_.emplace(http::status::ok, version_);
    for (const auto &header : SecurityHeaders(response)) head_->set(header.first, header.second);
    head_->keep_alive(false);  // the stream ends with the connection
    headWriter_.emplace(*head_);
    busy_ = true;
    http::async_write_header(stream_, *headWriter_, [self = shared_from_this()](ErrorCode ec, size_t) {
      self->busy_ = false;
      if (ec) return self->Close();
      self->WatchClient();
      self->Beat();
      self->Drain();
    });
  }

  // A client that goes away is noticed here at once, not at the next event.
  void WatchClient() {
    stream_.socket().async_read_some(asio::buffer(probe_), [self = shared_from_this()](ErrorCode ec, size_t) {
      if (ec) return self->Close();
      self->WatchClient();
    });
  }

  void Beat() {
    heartbeat_.expires_after(server_.options.heartbeat);
    heartbeat_.async_wait([self = shared_from_this()](ErrorCode ec) {
      if (ec || self->closed_) return;
      if (!self->busy_) self->Write(": keepalive\n\n");
      self->Beat();
    });
  }

  // Events of one window go out in one write, after one post: a worker's
  // Publish then rarely costs a system call (under Wine, a wineserver call).
  void OnWake() {
    if (closed_) return;
    if (subscription_->Dropped()) return Close();
    if (busy_ || flushArmed_) return;  // the write's end or the timer drains
    if (server_.options.coalesce.count() == 0) return Drain();
    flushArmed_ = true;
    flush_.expires_after(server_.options.coalesce);
    flush_.async_wait([self = shared_from_this()](ErrorCode ec) {
      self->flushArmed_ = false;
      if (!ec) self->Drain();
    });
  }

  void Drain() {
    if (closed_ || busy_) return;
    taken_.clear();
    if (!subscription_->Take(&taken_)) return Close();
    if (taken_.empty()) return;
    std::string text;
    for (const EventHub::Event &event : taken_) AppendEvent(&text, *event);
    taken_.clear();
    Write(std::move(text));
  }

  void Write(std::string text) {
    busy_ = true;
    writing_ = std::move(text);
    asio::async_write(stream_, asio::buffer(writing_), [self = shared_from_this()](ErrorCode ec, size_t) {
      self->busy_ = false;
      if (ec) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    subscription_.reset();
    heartbeat_.cancel();
    flush_.cancel();
    ErrorCode ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  HttpServer::Impl &server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  unsigned version_ = 11;
  LocalAddress local_;
  // The event stream.
  std::unique_ptr<EventHub::Subscription> subscription_;
  std::optional<http::response<http::empty_body>> head_;
  std::optional<http::response_serializer<http::empty_body>> headWriter_;
  asio::steady_timer heartbeat_;
  asio::steady_timer flush_;
  bool flushArmed_ = false;
  std::vector<EventHub::Event> taken_;
  std::string writing_;
  char probe_[512];
  bool busy_ = false;
  bool closed_ = false;
};

void Accept(HttpServer::Impl &server) {
  server.acceptor.async_accept([&server](ErrorCode ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, say: try again shortly instead of spinning.
      server.acceptRetry.expires_after(std::chrono::milliseconds(100));
      server.acceptRetry.async_wait([&server](ErrorCode wait) {
        if (!wait) Accept(server);
      });
      return;
    }
    std::make_shared<Connection>(std::move(socket), server)->Start();
    Accept(server);
  });
}

}  // namespace

std::unique_ptr<HttpServer> HttpServer::Start(const ListenAddress &address, std::vector<Route> routes,
                                              const Options &options, std::string *error) {
  std::unique_ptr<HttpServer> server(new HttpServer);
  server->events_ = std::make_shared<EventHub>(options.events);
  server->impl_.reset(new Impl);
  Impl &impl = *server->impl_;
  impl.options = options;
  impl.events = server->events_;
  impl.routes.push_back({"/events", [](const Request &) {
                           Response response;
                           response.contentType = "text/event-stream";
                           response.eventStream = true;
                           return response;
                         }});
  for (Route &route : routes) impl.routes.push_back(std::move(route));

  ErrorCode ec;
  const tcp::endpoint endpoint(asio::ip::make_address(address.ip, ec), address.port);
  if (!ec) impl.acceptor.open(endpoint.protocol(), ec);
#ifdef _WIN32
  // Windows' reuse option would let another program take the port over
  // (and its default lets one bind a more specific address on it): ours
  // alone, as Microsoft advises servers.
  using ExclusiveAddress = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  if (!ec) impl.acceptor.set_option(ExclusiveAddress(true), ec);
#else
  // A restart may bind while old connections linger.
  if (!ec) impl.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
  if (!ec && address.v6) impl.acceptor.set_option(asio::ip::v6_only(true), ec);
  if (!ec) impl.acceptor.bind(endpoint, ec);
  if (!ec) impl.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot listen on " + Authority(address) + ": " + ec.message();
    return nullptr;
  }
  server->bound_ = address;
  server->bound_.port = impl.acceptor.local_endpoint().port();
  Accept(impl);
  impl.thread = std::thread([&impl] { impl.io.run(); });
  return server;
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Stop() {
  if (!impl_) return;
  // No wake is posted after this, so the connections can go with the
  // context: destroying it destroys the handlers that hold them, and so
  // closes every socket.
  events_->Close();
  if (impl_->thread.joinable()) {
    impl_->io.stop();
    impl_->thread.join();
  }
  impl_.reset();
}

std::string HttpServer::Url() const { return "http://" + Authority(bound_) + "/"; }

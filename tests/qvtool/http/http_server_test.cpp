// The server over real sockets: what it refuses, what every answer carries,
// and where it listens.
#include <gtest/gtest.h>

#include "html_text.h"
#include "http_client.h"
#include "http_server.h"

namespace {

// Holds angle brackets and both kinds of quote, so it would break out of an element's text or of
// an attribute if one of them were left unescaped.
const char kHostile[] = "<img src=x onerror=alert(1)> \"quoted\" 'too'";

// Starts a server with one page and one JSON route. Port 0 lets the system choose a free port, so
// tests can run side by side; the real number is known only from Port() afterwards.
std::unique_ptr<HttpServer> StartServer() {
  std::vector<Route> routes = {
      {"/",
       [](const Request &) {
         HtmlPage page;
         page.title = "Station";
         page.style = "p{color:red}";
         page.script = "document.body.dataset.live='1';";
         // The same text goes into an attribute and into the element, the two places where
         // escaping has to hold.
         page.bodyHtml = "<p class=\"device\" title=\"" + EscapeHtml(kHostile) + "\">" + EscapeHtml(kHostile) + "</p>";
         return HtmlResponse(page);
       }},
      {"/api/station", [](const Request &) { return JsonResponse("{\"station\":\"A\"}"); }},
  };
  std::string error;
  ListenAddress address;
  EXPECT_TRUE(ParseListenAddress("127.0.0.1:0", &address, &error));
  auto server = HttpServer::Start(address, std::move(routes), HttpServer::Options(), &error);
  EXPECT_NE(server, nullptr) << error;
  return server;
}

// Each test gets a fresh server on its own port. A failed ASSERT in SetUp keeps the test body from
// running, so the bodies use server_ without checking it.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = StartServer();
    ASSERT_NE(server_, nullptr);
    port_ = server_->Port();
    own_ = "127.0.0.1:" + std::to_string(port_);
  }
  // Turns a readable case into wire text: "\n" becomes CRLF and OWN becomes this server's
  // host:port, known only at run time. Nothing else is touched, so a case can leave out the Host
  // or send it twice.
  std::string Request(const std::string &lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines.compare(i, 3, "OWN") == 0) {
        text += own_;
        // Together with the loop's own step this passes the three letters of OWN.
        i += 2;
      } else if (lines[i] == '\n') {
        text += "\r\n";
      } else {
        text += lines[i];
      }
    }
    return text;
  }
  std::unique_ptr<HttpServer> server_;
  uint16_t port_ = 0;
  std::string own_;
};

TEST_F(HttpServerTest, SaysWhereItListens) {
  EXPECT_NE(port_, 0);
  EXPECT_EQ(server_->Url(), "http://" + own_ + "/");
}

TEST_F(HttpServerTest, RefusesWhatIsNotAGetOfAKnownPageOfItsOwn) {
  // Requests ask for Connection: close, except the one without a Host: it is HTTP/1.0, which
  // closes by default. The foreign-host rows for /events and POST /x expect 421, so the Host is
  // checked ahead of the event stream, the method and the path.
  static const struct {
    const char *name, *request;  // OWN: this server's host:port
    int status;
  } kCases[] = {
      {"page", "GET / HTTP/1.1\nHost: OWN\nConnection: close\n\n", 200},
      {"json", "GET /api/station HTTP/1.1\nHost: OWN\nConnection: close\n\n", 200},
      {"localhost", "GET / HTTP/1.1\nHost: localhost:PORT\nConnection: close\n\n", 200},
      {"unknown path", "GET /etc/passwd HTTP/1.1\nHost: OWN\nConnection: close\n\n", 404},
      {"post", "POST / HTTP/1.1\nHost: OWN\nContent-Length: 3\nConnection: close\n\nabc", 405},
      {"head", "HEAD / HTTP/1.1\nHost: OWN\nConnection: close\n\n", 405},
      {"delete events", "DELETE /events HTTP/1.1\nHost: OWN\nConnection: close\n\n", 405},
      {"foreign host", "GET / HTTP/1.1\nHost: evil.example\nConnection: close\n\n", 421},
      {"foreign port", "GET / HTTP/1.1\nHost: 127.0.0.1:1\nConnection: close\n\n", 421},
      {"foreign host, events", "GET /events HTTP/1.1\nHost: evil.example:80\nConnection: close\n\n", 421},
      {"foreign host, post", "POST /x HTTP/1.1\nHost: evil.example\nContent-Length: 0\nConnection: close\n\n", 421},
      {"no host", "GET / HTTP/1.0\n\n", 400},
      {"two hosts", "GET / HTTP/1.1\nHost: OWN\nHost: OWN\nConnection: close\n\n", 400},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    std::string request = Request(c.request);
    // Only the localhost case uses PORT: it needs the real port behind another name, which OWN
    // cannot give.
    const size_t port = request.find("PORT");
    if (port != std::string::npos) request.replace(port, 4, std::to_string(port_));
    const HttpReply reply = Exchange(port_, request);
    EXPECT_EQ(reply.result_int(), c.status);
    // A missing field reads as an empty string, so this also proves that Allow is absent from
    // answers other than 405.
    EXPECT_EQ(std::string(reply[boost::beast::http::field::allow]), c.status == 405 ? "GET" : "");
    // Every answer, refusals too.
    EXPECT_EQ(std::string(reply["Content-Security-Policy"]).rfind("default-src 'none'; ", 0), 0u);
    EXPECT_EQ(std::string(reply["X-Content-Type-Options"]), "nosniff");
    EXPECT_EQ(std::string(reply["Cache-Control"]), "no-store");
  }
}

TEST_F(HttpServerTest, PageShowsHostileTextAsTextUnderItsOwnPolicy) {
  const HttpReply reply = Get(port_, "/");
  ASSERT_EQ(reply.result_int(), 200);
  EXPECT_EQ(std::string(reply["Content-Type"]), "text/html; charset=utf-8");
  const std::string &body = reply.body();
  EXPECT_EQ(body.find("<img"), std::string::npos);
  // The raw quotes would end the title attribute early, even with the angle brackets escaped.
  EXPECT_EQ(body.find("\"quoted\""), std::string::npos);
  EXPECT_NE(body.find("title=\"&lt;img src=x onerror=alert(1)&gt; &quot;quoted&quot; &#39;too&#39;\">"
                      "&lt;img src=x onerror=alert(1)&gt; &quot;quoted&quot; &#39;too&#39;</p>"),
            std::string::npos);
  const std::string policy(reply["Content-Security-Policy"]);
  // Same script text as in the page test without a socket, hence the same hash; the two have to
  // change together.
  EXPECT_NE(policy.find("script-src 'sha256-pIDJ455v6/0QHaC2OtCq7s0IoD8QW1AMJladt7Gjaj8='"), std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
}

// Neither request asks to close, and HTTP/1.1 then keeps the connection, so the second write
// succeeds only if the server went on reading after its first answer.
TEST_F(HttpServerTest, KeepsAConnectionForTheNextRequest) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port_});
  // Shared by both rounds, since a read may take in more than one reply's bytes; the reply itself
  // is new each time.
  boost::beast::flat_buffer buffer;
  for (const char *target : {"/api/station", "/"}) {
    const std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: " + own_ + "\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(request));
    HttpReply reply;
    boost::beast::http::read(socket, buffer, reply);
    EXPECT_EQ(reply.result_int(), 200) << target;
  }
}

// The fixture's server still holds port_, so a second one on the same address must fail: null is
// returned and the reason goes into error.
TEST_F(HttpServerTest, APortInUseIsAnError) {
  ListenAddress address{"127.0.0.1", port_, false};
  std::string error;
  EXPECT_EQ(HttpServer::Start(address, {}, HttpServer::Options(), &error), nullptr);
  // Only the start is compared, because the text after the colon may differ between systems.
  EXPECT_EQ(error.rfind("cannot listen on " + own_ + ": ", 0), 0u) << error;
}

}  // namespace

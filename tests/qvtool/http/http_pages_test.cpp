// The server's decisions without a socket: addresses, escaping, routes,
// the Host check and the policy.
#include <gtest/gtest.h>

#include "html_text.h"
#include "http_routes.h"
#include "json_output.h"
#include "listen_address.h"

namespace {

// One input of ParseListenAddress with its full outcome. An accepted row leaves error null and a
// refused one leaves ip null, so the test may look only at the fields of the branch it takes.
struct AddressCase {
  const char *text;
  const char *ip;  // null: refused with `error`
  uint16_t port;
  bool v6;
  const char *error;
};
static const AddressCase kAddressCases[] = {
    {"8080", "127.0.0.1", 8080, false, nullptr},
    {"0", "127.0.0.1", 0, false, nullptr},
    {"0.0.0.0:9000", "0.0.0.0", 9000, false, nullptr},
    {"192.168.1.20:65535", "192.168.1.20", 65535, false, nullptr},
    {"[::1]:8080", "::1", 8080, true, nullptr},
    {"", nullptr, 0, false, "an empty address is not ADDR:PORT (e.g. 127.0.0.1:8080)"},
    {"127.0.0.1", nullptr, 0, false, "\"127.0.0.1\" is not ADDR:PORT or PORT (e.g. 127.0.0.1:8080)"},
    {"127.0.0.1:", nullptr, 0, false, "\"\" is not a port (0 to 65535) in \"127.0.0.1:\""},
    {"127.0.0.1:65536", nullptr, 0, false, "\"65536\" is not a port (0 to 65535) in \"127.0.0.1:65536\""},
    {"127.0.0.1:80x", nullptr, 0, false, "\"80x\" is not a port (0 to 65535) in \"127.0.0.1:80x\""},
    {"127.0.0.1:-1", nullptr, 0, false, "\"-1\" is not a port (0 to 65535) in \"127.0.0.1:-1\""},
    {"localhost:8080", nullptr, 0, false,
     "\"localhost\" is not an IP address in \"localhost:8080\" (e.g. 127.0.0.1, or [::1] for IPv6)"},
    {"300.1.1.1:80", nullptr, 0, false,
     "\"300.1.1.1\" is not an IP address in \"300.1.1.1:80\" (e.g. 127.0.0.1, or [::1] for IPv6)"},
    {"::1:8080", nullptr, 0, false, "\"::1:8080\" is not ADDR:PORT (an IPv6 address as [::1]:8080)"},
    {"[::1]8080", nullptr, 0, false, "\"[::1]8080\" is not ADDR:PORT (an IPv6 address as [::1]:8080)"},
    {"[127.0.0.1]:80", nullptr, 0, false,
     "\"127.0.0.1\" is not an IP address in \"[127.0.0.1]:80\" (an IPv6 address in brackets)"},
};

TEST(HttpPages, ListenAddresses) {
  for (const AddressCase &c : kAddressCases) {
    SCOPED_TRACE(c.text);
    ListenAddress address;
    std::string error;
    const bool ok = ParseListenAddress(c.text, &address, &error);
    // Has to be fatal: after a wrong outcome the checks below would compare against a null ip or
    // error.
    ASSERT_EQ(ok, c.ip != nullptr) << error;
    if (ok) {
      EXPECT_EQ(address.ip, c.ip);
      EXPECT_EQ(address.port, c.port);
      EXPECT_EQ(address.v6, c.v6);
    } else {
      // The whole message is compared, so rewording one in the parser means changing its row here.
      EXPECT_EQ(error, c.error);
    }
  }
  // The way back from parsed address to text must restore the brackets that parsing took off.
  ListenAddress v6{"::1", 8080, true};
  EXPECT_EQ(Authority(v6), "[::1]:8080");
}

// Both kinds of quote are escaped as well as the angle brackets, so the result also fits inside an
// attribute value. Input counts as plain text even if it looks escaped already: "&amp;" becomes
// "&amp;amp;", so escaping twice would show. UTF-8 bytes pass through unchanged.
TEST(HttpPages, EscapesEveryMarkupCharacter) {
  static const struct {
    const char *text, *html;
  } kCases[] = {
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"\"><script>alert('x')</script>", "&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a & b &amp;", "a &amp; b &amp;amp;"},
      {"QV-0001 \xc3\xa9", "QV-0001 \xc3\xa9"},
      {"", ""},
  };
  for (const auto &c : kCases) EXPECT_EQ(EscapeHtml(c.text), c.html) << c.text;
}

// A page and a JSON answer, as the station's and the line's will be.
std::vector<Route> TestRoutes() {
  // The handlers echo what the router gave them, so a reply body shows how the target was split:
  // r.query is the part after "?", r.param the decoded segment that matched "{}".
  return {
      {"/", [](const Request &r) { return JsonResponse(JsonLine().Add("page", "top").Add("query", r.query).Text()); }},
      {"/api/station", [](const Request &) { return JsonResponse("{}"); }},
      {"/api/boards/{}", [](const Request &r) { return JsonResponse(JsonLine().Add("serial", r.param).Text()); }},
  };
}

const LocalAddress kLocal{"127.0.0.1", 8080, true, false};

// Hosts are a list because a request can carry no Host header or several; the default is the one
// that matches kLocal.
WireRequest Wire(const char *method, const char *target, std::vector<std::string> hosts = {"127.0.0.1:8080"}) {
  return WireRequest{method, target, std::move(hosts)};
}

TEST(HttpPages, RoutesAndRefusals) {
  // Rows that break two rules at once fix the order of the checks. POST /nowhere gives 405, not
  // 404, so the method is judged before the path; with a foreign Host it gives 421, so the Host is
  // judged before both. For "{}", an empty segment, a second slash, an encoded slash (%2F) and a
  // cut-off escape (%4) all give 404, while %3Cb%3E%20x arrives as "<b> x".
  static const struct {
    const char *method, *target, *host;
    int status;
    const char *body;  // null: any
  } kCases[] = {
      {"GET", "/", "127.0.0.1:8080", 200, "{\"page\":\"top\",\"query\":\"\"}\n"},
      {"GET", "/?serial=QV-1", "127.0.0.1:8080", 200, "{\"page\":\"top\",\"query\":\"serial=QV-1\"}\n"},
      {"GET", "/api/station?x", "127.0.0.1:8080", 200, "{}\n"},
      {"GET", "/api/boards/QV-0001", "127.0.0.1:8080", 200, "{\"serial\":\"QV-0001\"}\n"},
      {"GET", "/api/boards/%3Cb%3E%20x", "127.0.0.1:8080", 200, "{\"serial\":\"<b> x\"}\n"},
      {"GET", "/api/boards/", "127.0.0.1:8080", 404, "404 Not Found\n"},
      {"GET", "/api/boards/a/b", "127.0.0.1:8080", 404, nullptr},
      {"GET", "/api/boards/a%2Fb", "127.0.0.1:8080", 404, nullptr},
      {"GET", "/api/boards/a%4", "127.0.0.1:8080", 404, nullptr},
      {"GET", "/api/stationx", "127.0.0.1:8080", 404, nullptr},
      {"GET", "/API/station", "127.0.0.1:8080", 404, nullptr},
      {"POST", "/", "127.0.0.1:8080", 405, "405 Method Not Allowed\n"},
      {"HEAD", "/", "127.0.0.1:8080", 405, nullptr},
      {"POST", "/nowhere", "127.0.0.1:8080", 405, nullptr},
      {"GET", "/", "evil.example:8080", 421, "421 Misdirected Request\n"},
      {"POST", "/nowhere", "evil.example", 421, nullptr},
      {"GET", "http://127.0.0.1:8080/", "127.0.0.1:8080", 400, nullptr},
      {"GET", "*", "127.0.0.1:8080", 400, nullptr},
  };
  const std::vector<Route> routes = TestRoutes();
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target + " Host: " + c.host);
    const Response response = Answer(routes, Wire(c.method, c.target, {c.host}), kLocal);
    EXPECT_EQ(response.status, c.status);
    if (c.body != nullptr) {
      EXPECT_EQ(response.body, c.body);
    }
    // Looks only at the first extra header, so Allow has to stay in front if a 405 is ever given
    // more of them.
    const bool allow = !response.extraHeaders.empty() && response.extraHeaders[0].first == "Allow" &&
                       response.extraHeaders[0].second == "GET";
    // Checked in both directions: a 405 must carry Allow: GET, and other statuses must not.
    EXPECT_EQ(allow, c.status == 405);
  }
  // Exactly one Host is accepted; two are refused even when they are equal and right.
  EXPECT_EQ(Answer(routes, Wire("GET", "/", {}), kLocal).status, 400);
  EXPECT_EQ(Answer(routes, Wire("GET", "/", {"127.0.0.1:8080", "127.0.0.1:8080"}), kLocal).status, 400);
}

TEST(HttpPages, HostMustNameTheAddressItCameTo) {
  static const LocalAddress kV4{"127.0.0.1", 8080, true, false};
  static const LocalAddress kV6{"::1", 8080, true, true};
  static const LocalAddress kLan{"192.168.1.20", 8080, false, false};
  static const LocalAddress kPort80{"127.0.0.1", 80, true, false};
  static const struct {
    const LocalAddress *local;
    const char *host;
    bool ours;
  } kCases[] = {
      {&kV4, "127.0.0.1:8080", true},   {&kV4, "LOCALHOST:8080", true}, {&kV4, "127.0.0.1:8081", false},
      {&kV4, "127.0.0.1", false},       {&kV4, "127.0.0.2:8080", false}, {&kV4, "evil.example:8080", false},
      {&kV4, "127.0.0.1:8080.", false}, {&kV4, "", false},               {&kV6, "[::1]:8080", true},
      {&kV6, "::1:8080", false},        {&kLan, "192.168.1.20:8080", true}, {&kLan, "localhost:8080", false},
      {&kPort80, "127.0.0.1", true},    {&kPort80, "localhost", true},  {&kPort80, "127.0.0.1:80", true},
  };
  for (const auto &c : kCases) EXPECT_EQ(HostNamesUs(c.host, *c.local), c.ours) << c.host;
}

// Gives the first header of exactly this name, case included. The "(none)" marker makes a missing
// header fail a comparison visibly.
std::string Header(const Response &response, const std::string &name) {
  for (const auto &header : SecurityHeaders(response)) {
    if (header.first == name) return header.second;
  }
  return "(none)";
}

// The title goes in raw and HtmlResponse has to escape it, whereas bodyHtml is markup already, so
// whoever fills it escapes the text parts, as done here.
TEST(HttpPages, PolicyNamesOnlyThePagesOwnInlineParts) {
  HtmlPage page;
  page.title = "<b>Station</b>";
  page.style = "body{margin:0}";
  page.script = "document.body.dataset.live='1';";
  page.bodyHtml = "<p>" + EscapeHtml("<img src=x onerror=alert(1)>") + "</p>";
  const Response response = HtmlResponse(page);
  EXPECT_EQ(response.contentType, "text/html; charset=utf-8");
  EXPECT_NE(response.body.find("<title>&lt;b&gt;Station&lt;/b&gt;</title>"), std::string::npos);
  EXPECT_EQ(response.body.find("<img"), std::string::npos);
  // A browser runs an inline script only if its hash is in the policy, so the literal belongs to
  // the exact bytes of page.script: change one character there and this hash must be computed
  // anew. The style's hash comes from PolicyHash, which the fixed values below check
  // independently.
  EXPECT_EQ(Header(response, "Content-Security-Policy"),
            "default-src 'none'; base-uri 'none'; frame-ancestors 'none'; connect-src 'self'; form-action 'self'; "
            "script-src 'sha256-pIDJ455v6/0QHaC2OtCq7s0IoD8QW1AMJladt7Gjaj8='; "
            "style-src '" + PolicyHash(page.style) + "'");
  EXPECT_EQ(PolicyHash(""), "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(PolicyHash("ab"), "sha256-+44g/C5MPySMYMOb1lLzwTRymLuXe4tNWQO4UFViBgM=");

  const Response json = JsonResponse("{}");
  // An answer without a page needs no script, style, connection or form, so default-src 'none'
  // stands with no exceptions and form-action is 'none' too.
  EXPECT_EQ(Header(json, "Content-Security-Policy"),
            "default-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'");
  for (const Response *r : {&response, &json}) {
    EXPECT_EQ(Header(*r, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(Header(*r, "Cache-Control"), "no-store");
  }
}

}  // namespace

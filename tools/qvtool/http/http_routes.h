// Pages as pure functions: a route table (path pattern -> handler) and
// Answer(), which turns what a request asked into the response, with every
// refusal decided here and not in the server:
//   - Host must name the address the connection came in on ("127.0.0.1:8080",
//     "[::1]:8080"; "localhost:8080" too when that address is a loopback one;
//     the port may be left out only for port 80). A foreign Host is a page
//     asked for through another name (a rebinding site in a browser): 421
//     Misdirected Request. No Host, two of them, or a target that is no path:
//     400 Bad Request. Checked first, so a foreign site learns nothing else.
//   - GET only: anything else is 405 with "Allow: GET" (HEAD too).
//   - An unknown path is 404.
// Every response then carries SecurityHeaders(): a Content-Security-Policy
// that lets a page use nothing but its own inline style and script (named by
// their SHA-256 in the policy, so a script that a hostile text might smuggle
// in never runs) and its own server for /events and /api; nosniff; no-store
// (everything here is live); no referrer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a page is asked: the path (as sent), the query after '?' (as sent),
// and the part of the path that matched a pattern's "{}" (percent-decoded).
struct Request {
  std::string path;
  std::string query;
  std::string param;
};

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // Base64 SHA-256 of the page's inline <script> and <style> texts: the only
  // ones the policy lets run.
  std::vector<std::string> scriptHashes;
  std::vector<std::string> styleHashes;
  std::vector<std::pair<std::string, std::string>> extraHeaders;  // e.g. Allow
  // The server turns this one into the event stream (GET /events).
  bool eventStream = false;
};

using Handler = std::function<Response(const Request &)>;

// A pattern is an exact path ("/api/station") or a path ending in "{}"
// ("/api/boards/{}"), which matches one more non-empty segment without '/'.
struct Route {
  std::string pattern;
  Handler handler;
};

// What the server read off the wire.
struct WireRequest {
  std::string method;
  std::string target;
  std::vector<std::string> hosts;  // every Host field, as sent
};

// Where the connection arrived: the Host check's reference.
struct LocalAddress {
  std::string ip;  // "127.0.0.1", "::1"
  uint16_t port = 0;
  bool loopback = false;
  bool v6 = false;
};

Response Answer(const std::vector<Route> &routes, const WireRequest &request, const LocalAddress &local);

// Whether a Host value names `local` (see the top of this file).
bool HostNamesUs(const std::string &host, const LocalAddress &local);

// The headers every response carries, Content-Type and the policy included.
std::vector<std::pair<std::string, std::string>> SecurityHeaders(const Response &response);

// An HTML page from parts: `bodyHtml` is markup (build it with EscapeHtml
// around every outside text); `style` and `script` go inline and into the
// policy by their hashes. The title is escaped here.
struct HtmlPage {
  std::string title;
  std::string style;
  std::string script;
  std::string bodyHtml;
};
Response HtmlResponse(const HtmlPage &page);

// JSON text (made with JsonLine or the like) as a response.
Response JsonResponse(const std::string &json, int status = 200);

// A short plain-text refusal: "404 Not Found\n".
Response StatusResponse(int status);
const char *StatusReason(int status);

// 'sha256-<base64>' value of a text, as a policy names it.
std::string PolicyHash(const std::string &text);

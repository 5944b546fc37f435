/*
 * Turns a parsed request into a response and works out the headers that go with it. Answer checks
 * the request's form, its host and its method in that order, then hands path, query and decoded
 * path parameter to the first matching route's handler. HtmlResponse records a hash of each inline
 * style and script it writes, and SecurityHeaders later builds the content policy from those
 * hashes, so a page's text must not change in between.
 */
#include "http_routes.h"

#include <cctype>
#include <cstdlib>

#include "html_text.h"
#include "sha256.h"

namespace {

struct StatusName {
  int status;
  const char *reason;
};
static const StatusName kStatusNames[] = {
    {200, "OK"},
    {400, "Bad Request"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {421, "Misdirected Request"},
    {500, "Internal Server Error"},
    {503, "Service Unavailable"},
};

// Nothing from anywhere, not even from this server, unless named below.
const char kBasePolicy[] = "default-src 'none'; base-uri 'none'; frame-ancestors 'none'";

bool EqualsNoCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The value of one hexadecimal digit in either case, or -1, which callers must test before
// combining two digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// %XX decoded; false for a broken escape or a decoded '/' or NUL (a segment
// stays one segment).
bool DecodeSegment(const std::string &text, std::string *out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      // The bounds are checked per digit: in "a%2" the second digit would lie past the end, so low
      // is -1 and the escape is refused.
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return false;
      // "%41" gives 4 * 16 + 1 = 65, 'A'. Decoding runs once, so "%2541" becomes "%41" and stays
      // that.
      c = static_cast<char>(high * 16 + low);
      if (c == '/' || c == '\0') return false;
      i += 2;
    }
    *out += c;
  }
  return true;
}

// The route for a path, with its "{}" part; null when none matches.
const Route *Match(const std::vector<Route> &routes, const std::string &path, std::string *param) {
  for (const Route &route : routes) {
    const std::string &pattern = route.pattern;
    const size_t size = pattern.size();
    if (size >= 2 && pattern.compare(size - 2, 2, "{}") == 0) {
      const std::string prefix = pattern.substr(0, size - 2);
      // The rest after the prefix must be one non-empty segment. The slash is looked for before
      // decoding, and DecodeSegment refuses an encoded one; a failed decode goes on to the next
      // route.
      if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
          path.find('/', prefix.size()) == std::string::npos &&
          DecodeSegment(path.substr(prefix.size()), param) && !param->empty())
        return &route;
    } else if (path == pattern) {
      // An earlier pattern whose decoding failed may have left part of a segment here.
      param->clear();
      return &route;
    }
  }
  return nullptr;
}

std::string Base64(const std::string &bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over and padded to four characters: the single byte 'M' (77) gives
  // "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Sources(const std::vector<std::string> &hashes) {
  std::string out;
  // The policy grammar wants each hash in single quotes; the leading space separates it from the
  // directive name or the hash before.
  for (const std::string &hash : hashes) out += " '" + hash + "'";
  return out;
}

}  // namespace

const char *StatusReason(int status) {
  for (const StatusName &name : kStatusNames) {
    if (name.status == status) return name.reason;
  }
  return "Unknown";
}

Response StatusResponse(int status) {
  Response response;
  response.status = status;
  response.body = std::to_string(status) + " " + StatusReason(status) + "\n";
  return response;
}

// Compares the Host value as text, port included, with the address given as local. A page
// elsewhere whose own name resolves to this address sends that name, and so is refused. IPv6
// addresses are compared in brackets, as in "[::1]:8080".
bool HostNamesUs(const std::string &host, const LocalAddress &local) {
  const std::string port = std::to_string(local.port);
  const std::string ip = local.v6 ? "[" + local.ip + "]" : local.ip;
  if (EqualsNoCase(host, ip + ":" + port)) return true;
  if (local.loopback && EqualsNoCase(host, "localhost:" + port)) return true;
  // Clients leave the port out of Host when it is HTTP's default, 80.
  if (local.port == 80) return EqualsNoCase(host, ip) || (local.loopback && EqualsNoCase(host, "localhost"));
  return false;
}

Response Answer(const std::vector<Route> &routes, const WireRequest &request, const LocalAddress &local) {
  // HTTP/1.1 requires exactly one Host; with two there would be no telling which one to check.
  if (request.hosts.size() != 1 || request.target.empty() || request.target[0] != '/') return StatusResponse(400);
  if (!HostNamesUs(request.hosts[0], local)) return StatusResponse(421);
  if (request.method != "GET") {
    Response response = StatusResponse(405);
    response.extraHeaders.emplace_back("Allow", "GET");
    return response;
  }
  Request page;
  const size_t question = request.target.find('?');
  // Without a '?', question is npos and substr takes the whole target; "/a?b=1" splits into "/a"
  // and "b=1". The query is passed on undecoded.
  page.path = request.target.substr(0, question);
  if (question != std::string::npos) page.query = request.target.substr(question + 1);
  const Route *route = Match(routes, page.path, &page.param);
  if (route == nullptr) return StatusResponse(404);
  return route->handler(page);
}

std::vector<std::pair<std::string, std::string>> SecurityHeaders(const Response &response) {
  std::string policy = kBasePolicy;
  // The hashes alone decide this branch. The base policy's default-src does not cover form-action,
  // so both branches name it.
  if (!response.scriptHashes.empty() || !response.styleHashes.empty()) {
    // A page: its own inline parts, and its own server for the live data.
    policy += "; connect-src 'self'; form-action 'self'";
    if (!response.scriptHashes.empty()) policy += "; script-src" + Sources(response.scriptHashes);
    if (!response.styleHashes.empty()) policy += "; style-src" + Sources(response.styleHashes);
  } else {
    policy += "; form-action 'none'";
  }
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", response.contentType},
      {"Content-Security-Policy", policy},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-store"},
      {"Referrer-Policy", "no-referrer"},
  };
  // Extra headers are appended, not merged: one repeating a name from above would be sent as a
  // second header.
  headers.insert(headers.end(), response.extraHeaders.begin(), response.extraHeaders.end());
  return headers;
}

// The policy wants the base64 of the raw digest, so the hex is turned back into bytes first: 64
// digits become 32 bytes, then 44 characters.
std::string PolicyHash(const std::string &text) {
  const std::string hex = Sha256Hex(reinterpret_cast<const uint8_t *>(text.data()), text.size());
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
  return "sha256-" + Base64(bytes);
}

// Only the title is escaped here. bodyHtml, style and script go in as they are, so the caller must
// escape any outside text in bodyHtml beforehand.
Response HtmlResponse(const HtmlPage &page) {
  Response response;
  response.contentType = "text/html; charset=utf-8";
  response.body = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                  "<title>" + EscapeHtml(page.title) + "</title>";
  if (!page.style.empty()) {
    response.body += "<style>" + page.style + "</style>";
    // The browser hashes exactly what stands between the tags; even a newline added there but not
    // hashed would make it ignore the style. The same holds for the script below.
    response.styleHashes.push_back(PolicyHash(page.style));
  }
  response.body += "</head><body>" + page.bodyHtml;
  if (!page.script.empty()) {
    response.body += "<script>" + page.script + "</script>";
    response.scriptHashes.push_back(PolicyHash(page.script));
  }
  response.body += "</body></html>\n";
  return response;
}

Response JsonResponse(const std::string &json, int status) {
  Response response;
  response.status = status;
  response.contentType = "application/json";
  response.body = json + "\n";
  return response;
}

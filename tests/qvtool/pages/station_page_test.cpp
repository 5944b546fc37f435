// The station's page and its data through a real server on port 0: what
// the tiles and the counts say for a table, outside text kept text, the
// JSON's exact shape, and a script the policy lets run that talks to its own
// server only.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "http_client.h"
#include "http_server.h"
#include "station_page.h"

namespace {

using namespace std::chrono_literals;

const char kHostile[] = "<img src=x onerror=alert(1)>";
const char kSha[] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// A row per state; the empty port's path is outside text too.
std::vector<PortRow> Table() {
  return {
      {"1-1.1", "QV-2000 rev B", PortState::Working, "", "", 12345ms},
      {"1-1.2", kHostile, PortState::Done, "QV-0042", "", 8900ms},
      {"1-1.3", "QV-2000", PortState::Failed, "", "verify failed at 0x0040", 3000ms},
      {"1-1.4\"><b>", "QV-2000", PortState::Empty, "", "", 4000ms},
  };
}

StationPage PageOf(std::vector<PortRow> rows, StationCounts counts) {
  StationPage page;
  page.station = "Bench <3>";
  page.imageFile = "board \"B\".bin";
  page.imageSha256 = kSha;
  page.snapshot = [rows, counts](StationCounts *out) {
    *out = counts;
    return rows;
  };
  return page;
}

class StationPageTest : public ::testing::Test {
 protected:
  void Serve(const StationPage &page) {
    std::string error;
    ListenAddress address;
    ASSERT_TRUE(ParseListenAddress("127.0.0.1:0", &address, &error));
    server_ = HttpServer::Start(address, StationRoutes(page), HttpServer::Options(), &error);
    ASSERT_NE(server_, nullptr) << error;
  }
  HttpReply Fetch(const std::string &target) {
    HttpReply reply = Get(server_->Port(), target);
    EXPECT_EQ(reply.result_int(), 200) << target;
    return reply;
  }
  nlohmann::json Api() {
    const std::string body = Fetch("/api/station").body();
    EXPECT_EQ(body.back(), '\n');
    return nlohmann::json::parse(body);  // throws, failing the test, on anything but JSON
  }
  std::unique_ptr<HttpServer> server_;
};

// The text between `open` and `close` after `from`; "(none)" when absent.
std::string Between(const std::string &text, const std::string &open, const std::string &close, size_t from = 0) {
  const size_t start = text.find(open, from);
  if (start == std::string::npos) return "(none)";
  const size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "(none)";
  return text.substr(start + open.size(), end - start - open.size());
}

size_t Occurrences(const std::string &text, const std::string &what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A tile as the page has it: its attributes and its parts, still escaped.
struct Tile {
  std::map<std::string, std::string> attribute;  // data-path, data-state, data-elapsed
  std::map<std::string, std::string> part;       // word, path, device, serial, error, elapsed
};

std::vector<Tile> Tiles(const std::string &body) {
  std::vector<Tile> tiles;
  const std::string mark = "<div class=\"tile\"";
  for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1)) {
    Tile tile;
    const std::string head = body.substr(at, body.find('>', at) - at);
    for (const char *name : {"data-path", "data-state", "data-elapsed"}) {
      const std::string value = Between(head, std::string(" ") + name + "=\"", "\"");
      if (value != "(none)") tile.attribute[name] = value;
    }
    for (const char *name : {"word", "path", "device", "serial", "error", "elapsed"}) {
      const std::string open = std::string("<div class=\"") + name + "\"";
      const size_t part = body.find(open, at);
      tile.part[name] = Between(body, ">", "</div>", part);
    }
    tiles.push_back(tile);
  }
  return tiles;
}

std::string Header(const HttpReply &reply, const char *name) { return std::string(reply[name]); }

std::string Script(const std::string &body) { return Between(body, "<script>", "</script>"); }

TEST_F(StationPageTest, TilesAndCountsFollowTheTable) {
  Serve(PageOf(Table(), StationCounts{7, 2, 1}));
  const HttpReply reply = Fetch("/");
  EXPECT_EQ(Header(reply, "Content-Type"), "text/html; charset=utf-8");
  const std::string &body = reply.body();
  EXPECT_EQ(Between(body, "<b id=\"done\">", "<"), "7");
  EXPECT_EQ(Between(body, "<b id=\"failed\">", "<"), "2");
  EXPECT_EQ(Between(body, "<b id=\"inhand\">", "<"), "1");
  EXPECT_EQ(Between(body, "<h1 id=\"station\">", "<"), "Bench &lt;3&gt;");
  EXPECT_EQ(Between(body, "<span id=\"imagefile\">", "<"), "board &quot;B&quot;.bin");
  EXPECT_EQ(Between(body, "<code id=\"imagesha\">", "<"), kSha);
  EXPECT_EQ(Between(body, "<title>", "<"), "Station Bench &lt;3&gt;");

  static const struct {
    const char *path, *state, *elapsed, *device, *serial, *error;  // elapsed null: none shown
  } kTiles[] = {
      {"1-1.1", "working", "12", "QV-2000 rev B", "", ""},
      {"1-1.2", "done", "8", "&lt;img src=x onerror=alert(1)&gt;", "QV-0042", ""},
      {"1-1.3", "failed", "3", "QV-2000", "", "verify failed at 0x0040"},
      {"1-1.4&quot;&gt;&lt;b&gt;", "empty", nullptr, "QV-2000", "", ""},
  };
  const std::vector<Tile> tiles = Tiles(body);
  ASSERT_EQ(tiles.size(), std::size(kTiles));
  for (size_t i = 0; i < tiles.size(); ++i) {
    const auto &want = kTiles[i];
    const Tile &tile = tiles[i];
    SCOPED_TRACE(want.path);
    EXPECT_EQ(tile.attribute.at("data-path"), want.path);
    EXPECT_EQ(tile.part.at("path"), want.path);
    EXPECT_EQ(tile.attribute.at("data-state"), want.state);
    EXPECT_EQ(tile.part.at("word"), want.state);
    EXPECT_EQ(tile.part.at("device"), want.device);
    EXPECT_EQ(tile.part.at("serial"), want.serial);
    EXPECT_EQ(tile.part.at("error"), want.error);
    if (want.elapsed != nullptr) {
      EXPECT_EQ(tile.attribute.at("data-elapsed"), want.elapsed);
      EXPECT_EQ(tile.part.at("elapsed"), std::string(want.elapsed) + " s");
    } else {
      EXPECT_EQ(tile.attribute.count("data-elapsed"), 0u);
      EXPECT_EQ(tile.part.at("elapsed"), "");
    }
  }
  EXPECT_EQ(Between(body, "class=\"error\" title=\"", "\"", body.find("data-path=\"1-1.3\"")),
            "verify failed at 0x0040");
}

// The page and the JSON ask the table on every request (a real one here).
TEST_F(StationPageTest, EveryAnswerIsTheTableAsOfThen) {
  StationPorts ports;
  StationPage page;
  page.station = "A";
  page.snapshot = [&ports](StationCounts *counts) { return ports.Rows(StationPorts::Clock::now(), counts); };
  Serve(page);
  EXPECT_EQ(Fetch("/").body().find("<div class=\"tile\""), std::string::npos);
  EXPECT_EQ(Api().at("ports"), nlohmann::json::array());

  const auto start = StationPorts::Clock::now();
  ports.Arrived("1-1.1", "QV-2000", start);
  ports.Arrived("1-1.2", "QV-2000", start);
  ports.Finished("1-1.2", false, "", "no answer", start + 2500ms);
  std::vector<Tile> tiles = Tiles(Fetch("/").body());
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].attribute.at("data-state"), "working");
  EXPECT_EQ(tiles[1].attribute.at("data-state"), "failed");
  EXPECT_EQ(tiles[1].part.at("elapsed"), "2 s");
  EXPECT_EQ(Api().at("failed"), 1);

  ports.Finished("1-1.1", true, "QV-0001", "", start + 1s);
  ports.Removed("1-1.2");
  const nlohmann::json api = Api();
  EXPECT_EQ(api.at("done"), 1);
  EXPECT_EQ(api.at("ports").at(0).at("state"), "done");
  EXPECT_EQ(api.at("ports").at(0).at("serial"), "QV-0001");
  EXPECT_EQ(api.at("ports").at(1).at("state"), "empty");
  EXPECT_EQ(api.at("ports").at(1).at("error"), "");
  const std::string body = Fetch("/").body();
  EXPECT_EQ(Between(body, "<b id=\"inhand\">", "<"), "0");
  tiles = Tiles(body);
  EXPECT_EQ(tiles[0].attribute.at("data-state"), "done");
  EXPECT_EQ(tiles[1].attribute.at("data-state"), "empty");
}

TEST_F(StationPageTest, ApiIsExactlyTheTable) {
  Serve(PageOf(Table(), StationCounts{7, 2, 1}));
  const std::string body = Fetch("/api/station").body();
  EXPECT_EQ(body,
            std::string("{\"station\":\"Bench <3>\",\"image\":{\"file\":\"board \\\"B\\\".bin\",\"sha256\":\"") + kSha +
                "\"},\"done\":7,\"failed\":2,\"ports\":["
                "{\"path\":\"1-1.1\",\"device\":\"QV-2000 rev B\",\"state\":\"working\","
                "\"serial\":\"\",\"error\":\"\"},"
                "{\"path\":\"1-1.2\",\"device\":\"<img src=x onerror=alert(1)>\",\"state\":\"done\","
                "\"serial\":\"QV-0042\",\"error\":\"\"},"
                "{\"path\":\"1-1.3\",\"device\":\"QV-2000\",\"state\":\"failed\",\"serial\":\"\","
                "\"error\":\"verify failed at 0x0040\"},"
                "{\"path\":\"1-1.4\\\"><b>\",\"device\":\"QV-2000\",\"state\":\"empty\",\"serial\":\"\",\"error\":\"\"}"
                "]}\n");
  // What a reader of it sees: the same, key by key.
  const nlohmann::json api = nlohmann::json::parse(body);
  EXPECT_EQ(api.size(), 5u);
  EXPECT_EQ(api.at("station"), "Bench <3>");
  EXPECT_EQ(api.at("image"), (nlohmann::json{{"file", "board \"B\".bin"}, {"sha256", kSha}}));
  EXPECT_EQ(api.at("done"), 7);
  EXPECT_EQ(api.at("failed"), 2);
  const std::vector<PortRow> rows = Table();
  ASSERT_EQ(api.at("ports").size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const nlohmann::json &port = api.at("ports").at(i);
    EXPECT_EQ(port, (nlohmann::json{{"path", rows[i].path},
                                    {"device", rows[i].device},
                                    {"state", PortStateWord(rows[i].state)},
                                    {"serial", rows[i].serial},
                                    {"error", rows[i].error}}));
  }

  // No row and no table at all: every key still there.
  static const char kNone[] = "{\"station\":\"\",\"image\":{\"file\":\"\",\"sha256\":\"\"},\"done\":0,\"failed\":0,"
                              "\"ports\":[]}\n";
  server_.reset();
  Serve(StationPage());
  EXPECT_EQ(Fetch("/api/station").body(), kNone);
}

// Bytes no page and no JSON reader would take as they are: escaped in the
// page, valid JSON that reads back as the text (invalid UTF-8 as U+FFFD).
TEST_F(StationPageTest, HostileTextStaysText) {
  static const struct {
    const char *text, *html, *json;
  } kCases[] = {
      {kHostile, "&lt;img src=x onerror=alert(1)&gt;", kHostile},
      {"\"'><script>alert(1)</script>", "&quot;&#39;&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
       "\"'><script>alert(1)</script>"},
      {"QV\xff\xfe\x01\n\\", "QV\xff\xfe\x01\n\\", "QV\xef\xbf\xbd\xef\xbf\xbd\x01\n\\"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.html);
    std::vector<PortRow> rows = {{c.text, c.text, PortState::Failed, c.text, c.text, 1000ms}};
    StationPage page = PageOf(rows, StationCounts{0, 1, 0});
    page.station = page.imageFile = page.imageSha256 = c.text;
    server_.reset();
    Serve(page);
    const std::string body = Fetch("/").body();
    EXPECT_EQ(Occurrences(body, "<script"), 1u);
    EXPECT_EQ(Occurrences(body, "<img"), 0u);
    const std::vector<Tile> tiles = Tiles(body);
    ASSERT_EQ(tiles.size(), 1u);
    for (const char *part : {"path", "device", "serial", "error"}) EXPECT_EQ(tiles[0].part.at(part), c.html) << part;
    EXPECT_EQ(tiles[0].attribute.at("data-path"), c.html);
    EXPECT_EQ(Between(body, "<h1 id=\"station\">", "</h1>"), c.html);
    EXPECT_EQ(Between(body, "<span id=\"imagefile\">", "</span>"), c.html);

    const nlohmann::json api = Api();
    EXPECT_EQ(api.at("station"), c.json);
    EXPECT_EQ(api.at("image").at("file"), c.json);
    for (const char *key : {"path", "device", "serial", "error"})
      EXPECT_EQ(api.at("ports").at(0).at(key), c.json) << key;
  }
}

// The policy names the page's one inline script and one inline style by
// their hashes, and nothing in the page needs more (no style or handler
// attributes, which the policy would refuse).
TEST_F(StationPageTest, PolicyLetsTheInlineScriptRun) {
  Serve(PageOf(Table(), StationCounts{7, 2, 1}));
  const HttpReply reply = Fetch("/");
  const std::string &body = reply.body();
  const std::string policy = Header(reply, "Content-Security-Policy");
  const std::string script = Script(body);
  const std::string style = Between(body, "<style>", "</style>");
  ASSERT_NE(script, "(none)");
  ASSERT_NE(style, "(none)");
  EXPECT_EQ(Occurrences(body, "<script"), 1u);
  EXPECT_EQ(Occurrences(body, "<style"), 1u);
  EXPECT_EQ(Between(policy, "script-src ", ";"), "'" + PolicyHash(script) + "'");
  EXPECT_EQ(Between(policy + ";", "style-src ", ";"), "'" + PolicyHash(style) + "'");
  EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos);
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  // Every tag of the body before the script: no style or handler attribute.
  const size_t bodyStart = body.find("<body>");
  const size_t scriptStart = body.find("<script>");
  ASSERT_LT(bodyStart, scriptStart);
  size_t tags = 0;
  for (size_t at = body.find('<', bodyStart); at < scriptStart; at = body.find('<', at + 1)) {
    const std::string tag = body.substr(at, body.find('>', at) - at);
    EXPECT_EQ(tag.find(" style="), std::string::npos) << tag;
    EXPECT_EQ(tag.find(" on"), std::string::npos) << tag;
    ++tags;
  }
  EXPECT_GT(tags, 40u);
  // The hashes are of the very texts served, so they hold on every answer.
  EXPECT_EQ(Fetch("/").body(), body);
}

// A JavaScript string literal's contents ('...' or "..."), escapes kept.
std::vector<std::string> StringLiterals(const std::string &script) {
  std::vector<std::string> literals;
  for (size_t i = 0; i < script.size(); ++i) {
    const char quote = script[i];
    if (quote != '\'' && quote != '"') continue;
    std::string literal;
    for (++i; i < script.size() && script[i] != quote; ++i) {
      if (script[i] == '\\' && i + 1 < script.size()) literal += script[i++];
      literal += script[i];
    }
    literals.push_back(literal);
  }
  return literals;
}

TEST_F(StationPageTest, ScriptTalksOnlyToItsOwnServer) {
  Serve(PageOf(Table(), StationCounts{7, 2, 1}));
  const std::string script = Script(Fetch("/").body());
  const std::vector<std::string> literals = StringLiterals(script);
  ASSERT_GT(literals.size(), 10u);
  std::set<std::string> addresses;
  for (const std::string &literal : literals) {
    EXPECT_EQ(literal.find("://"), std::string::npos) << literal;
    if (!literal.empty() && literal[0] == '/') addresses.insert(literal);
  }
  EXPECT_EQ(addresses, (std::set<std::string>{"/events", "/api/station"}));
  EXPECT_NE(script.find("new EventSource('/events')"), std::string::npos);
  EXPECT_NE(script.find("fetch('/api/station'"), std::string::npos);
  // No other way out, and no way for a text to become markup or code.
  for (const char *word : {"XMLHttpRequest", "WebSocket", "sendBeacon", "import", "location", "window.open",
                           "innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "eval", "Function(",
                           "setAttribute", "src", "href"})
    EXPECT_EQ(script.find(word), std::string::npos) << word;
}

#ifdef STATION_SCRIPT_CHECK
// Node on the script as served (scripts/install-deps.sh installs it): its parser, then
// the script on the page's own markup, with the event stream, fetch and the
// clock played by station_script_check.js.
class StationScriptTest : public StationPageTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, std::system("node --version >/dev/null 2>&1")) << "node is not installed (scripts/install-deps.sh)";
    Serve(PageOf(Table(), StationCounts{7, 2, 1}));
  }
  // Exit status of `command` with `input` on its stdin (its output is the test's).
  static int Run(const std::string &command, const std::string &input) {
    FILE *pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return -1;
    const size_t written = fwrite(input.data(), 1, input.size(), pipe);
    const int status = pclose(pipe);
    return written == input.size() ? status : -1;
  }
};

TEST_F(StationScriptTest, ParsesAsJavaScript) {
  EXPECT_EQ(Run("node --check - 2>&1", Script(Fetch("/").body())), 0) << "node --check refused the script";
}

TEST_F(StationScriptTest, KeepsTheTilesLive) {
  EXPECT_EQ(Run(std::string("node ") + STATION_SCRIPT_CHECK + " 2>&1", Fetch("/").body()), 0)
      << "a check of station_script_check.js failed (its message is above)";
}
#endif

}  // namespace

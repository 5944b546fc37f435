// The station on a simulated hub of ports: boards plugged in and pulled by
// rewriting the world (a new file renamed over it), each programmed the
// moment it arrives, its events one JSON object a line.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Every data word fails `times` times before it is kept: a slow write
// (100000: one that never ends).
std::string SlowWords(int times) {
  return "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\ntimes = " + std::to_string(times) +
         "\nresult = 0x80004005\n";
}

// The hub with boards at these ports; extra text for a port's board (its
// chip, its faults) from `boards`.
struct Hub {
  fs::path world;
  std::map<int, std::string> boards;  // port -> extra table text

  void Plug(const std::vector<int> &ports) const {
    std::string text = "trace = \"trace.log\"\n";
    for (int port : ports) {
      const auto extra = boards.find(port);
      const std::string more = extra == boards.end() ? std::string() : extra->second;
      text += "[[device]]\nname = \"USB 6250 Video\"\npath = '" + PortPath(port) + "'\n" +
              (more.find("chip_id") == std::string::npos ? "chip_id = 18\n" : "") + "chip_config = 0x10\n" + more +
              "[device.eeprom]\nsize = 256\nfile = \"port" + std::to_string(port) + ".bin\"\n";
    }
    WriteText(world.string() + ".next", text);
    fs::rename(world.string() + ".next", world);
  }
};

// Every line of the station's output as JSON; a line that does not parse
// whole fails the test.
std::vector<json> Events(const std::string &out) {
  std::vector<json> events;
  for (const std::string &line : Lines(out)) {
    json event = json::parse(line, nullptr, false);
    EXPECT_FALSE(event.is_discarded()) << "not one JSON object: " << line;
    if (!event.is_discarded()) events.push_back(event);
  }
  return events;
}

std::vector<json> Of(const std::vector<json> &events, const std::string &kind, int port = 0) {
  std::vector<json> found;
  for (const json &e : events) {
    if (e.value("event", "") == kind && (port == 0 || e.value("path", "") == PortPath(port))) found.push_back(e);
  }
  return found;
}

// Waits (up to 60 s) until the station's output so far satisfies `done`.
bool WaitFor(const fs::path &work, const std::string &tag, const std::function<bool(const std::vector<json> &)> &done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    std::vector<json> events;
    for (const std::string &line : Lines(ReadText(work / (tag + ".out")))) {
      json event = json::parse(line, nullptr, false);
      if (!event.is_discarded()) events.push_back(event);
    }
    if (done(events)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Arrived(const std::vector<json> &events, int port, size_t times = 1) {
  return Of(events, "arrived", port).size() >= times;
}
bool Done(const std::vector<json> &events, int port, size_t times = 1) {
  return Of(events, "done", port).size() >= times;
}

// The signal goes where a terminal's Ctrl-C goes: under Wine to the Windows
// program's own process.
void Interrupt(pid_t pid, const fs::path &work) {
  const pid_t target = Under().launcher.empty() ? pid : WindowsProgramIn(work);
  ASSERT_GT(target, 0) << "the Windows program was not found";
  kill(target, SIGINT);
}

struct Station {
  fs::path work;
  Hub hub;
  pid_t pid = 0;

  explicit Station(const fs::path &w) : work(w) {
    EXPECT_EQ(0, Template(work, "t.bin").status);
    hub.world = work / "world.toml";
    hub.Plug({});
  }
  void Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--json", "station", "t.bin", "--no-backup"});
    pid = Start(work, hub.world, Under().tool, args, "station");
  }
  Outcome End() { return Finish(pid, work, "station"); }
};

}  // namespace

// Eight ports, boards plugged one after another in no port order: each is
// programmed as it comes, and the serials follow arrival, not ports.
TEST(Station, SerialsInArrivalOrder) {
  Station s(Work());
  s.Run({"--serial", "SN{n:04}", "--count", "4"});
  const std::vector<int> order = {6, 2, 8, 1};
  std::vector<int> plugged;
  for (int port : order) {
    plugged.push_back(port);
    s.hub.Plug(plugged);
    ASSERT_TRUE(WaitFor(s.work, "station", [&](const std::vector<json> &e) { return Arrived(e, port); }))
        << ReadText(s.work / "station.out") << ReadText(s.work / "station.err");
  }
  const Outcome run = s.End();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::vector<json> events = Events(run.out);
  for (size_t i = 0; i < order.size(); ++i) {
    const std::vector<json> done = Of(events, "done", order[i]);
    ASSERT_EQ(1u, done.size()) << order[i] << "\n" << run.out;
    EXPECT_TRUE(done[0].value("ok", false)) << done[0].dump();
    char serial[16];
    std::snprintf(serial, sizeof serial, "SN%04zu", i + 1);
    EXPECT_EQ(serial, done[0].value("serial", "")) << done[0].dump();
    EXPECT_EQ("USB 6250 Video", done[0].value("device", ""));
    EXPECT_EQ(64, done[0].value("words_written", -1));
    EXPECT_EQ(64u, done[0].value("sha256", "").size());
    EXPECT_FALSE(done[0].contains("error"));
  }
  EXPECT_EQ("5", ReadText(s.work / "qvtool-serial.txt").substr(0, 1));
}

// A board pulled while it is being written fails alone; the other port's
// board is programmed; a programmed board plugged in again is only
// verified: nothing written, no new number.
TEST(Station, PulledInHandFailsAloneAndPluggedAgainIsOnlyVerified) {
  Station s(Work());
  s.hub.boards[1] = SlowWords(9);
  s.hub.Plug({1, 2});
  s.Run({"--serial", "SN{n:04}", "--count", "3"});
  // Board 1 (the first of the world, "[1] " in the trace) writing: its
  // retries pause far longer than the world takes to follow.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadText(s.work / "trace.log").find("[1] set 0x1008 ") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s.hub.Plug({2});
  ASSERT_TRUE(WaitFor(s.work, "station", [](const std::vector<json> &e) { return Done(e, 1) && Done(e, 2); }))
      << ReadText(s.work / "station.out");
  const std::string counter = ReadText(s.work / "qvtool-serial.txt");
  s.hub.Plug({});
  ASSERT_TRUE(WaitFor(s.work, "station", [](const std::vector<json> &e) { return Of(e, "removed", 2).size() == 1; }));
  s.hub.Plug({2});
  const Outcome run = s.End();
  EXPECT_EQ(1, run.status) << run.out << run.err;  // one finished board failed
  const std::vector<json> events = Events(run.out);
  const std::vector<json> pulled = Of(events, "done", 1);
  ASSERT_EQ(1u, pulled.size()) << run.out;
  EXPECT_FALSE(pulled[0].value("ok", true));
  EXPECT_EQ("Error while writing EPROM", pulled[0].value("error", "")) << pulled[0].dump();
  const std::vector<json> twice = Of(events, "done", 2);
  ASSERT_EQ(2u, twice.size()) << run.out;
  EXPECT_TRUE(twice[0].value("ok", false)) << twice[0].dump();
  EXPECT_EQ(64, twice[0].value("words_written", -1));
  EXPECT_TRUE(twice[1].value("ok", false)) << twice[1].dump();
  EXPECT_EQ(twice[0].value("serial", "x"), twice[1].value("serial", "y"));
  EXPECT_TRUE(twice[1].value("adopted", false)) << twice[1].dump();
  EXPECT_EQ(0, twice[1].value("words_written", -1)) << twice[1].dump();
  EXPECT_EQ(twice[0].value("sha256", "x"), twice[1].value("sha256", "y"));
  EXPECT_EQ(counter, ReadText(s.work / "qvtool-serial.txt"));  // no new number
  // Each removal after its board's arrival; nothing told twice.
  EXPECT_EQ(1u, Of(events, "removed", 1).size()) << run.out;
  EXPECT_EQ(2u, Of(events, "arrived", 2).size()) << run.out;
}

// A board that must not be written shows why, takes no number, and holds
// up no other port.
TEST(Station, AFailingBoardShowsItsReasonAndBlocksNoPort) {
  const struct {
    const char *name, *board, *error;
  } kCases[] = {
      {"unknown_chip", "chip_id = 0x15\n", "QV6150/QV6250/QV6260/QV6270 not detected: chip 15 is none of 11, 12, 13, 14"},
      {"other_chip", "chip_id = 0x13\n",
       "the image (product ID 6250) is not made for the board's chip, the QV6260: run with --other-chip"},
      {"unreadable", "[[device.fault]]\ncall = \"get\"\nproperty = 0x1008\ntimes = 100000\nresult = 0x80004005\n",
       "Error while reading EPROM"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path work = Work() / c.name;
    fs::create_directories(work);
    Station s(work);
    s.hub.boards[3] = c.board;
    s.Run({"--serial", "SN{n:04}", "--count", "2"});
    s.hub.Plug({3});
    ASSERT_TRUE(WaitFor(s.work, "station", [](const std::vector<json> &e) { return Arrived(e, 3); }));
    s.hub.Plug({3, 4});
    const Outcome run = s.End();
    EXPECT_EQ(1, run.status) << run.out << run.err;
    const std::vector<json> events = Events(run.out);
    const std::vector<json> bad = Of(events, "done", 3), good = Of(events, "done", 4);
    ASSERT_EQ(1u, bad.size()) << run.out;
    ASSERT_EQ(1u, good.size()) << run.out;
    EXPECT_FALSE(bad[0].value("ok", true));
    EXPECT_NE(std::string::npos, bad[0].value("error", "").find(c.error)) << bad[0].dump();
    EXPECT_EQ(0, bad[0].value("words_written", -1));
    EXPECT_TRUE(good[0].value("ok", false)) << good[0].dump();
    EXPECT_EQ("SN0001", good[0].value("serial", ""));  // the refused board took none
  }
}

// Ctrl-C with boards in hand: each fails "interrupted", their numbers go
// back (no part was signed: the signature is written last), and the
// status says which signal.
TEST(Station, CtrlCWithBoardsInHand) {
  Station s(Work());
  for (int port : {1, 2, 3}) s.hub.boards[port] = SlowWords(100000);
  s.hub.Plug({1, 2, 3});
  s.Run({"--serial", "SN{n:04}", "--log", "log.csv"});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto writing = [&] {
    const std::string trace = ReadText(s.work / "trace.log");
    return trace.find("[1] set 0x1008 ") != std::string::npos && trace.find("[2] set 0x1008 ") != std::string::npos &&
           trace.find("[3] set 0x1008 ") != std::string::npos;
  };
  while (!writing() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(writing());
  Interrupt(s.pid, s.work);
  const Outcome run = s.End();
  EXPECT_EQ(128 + SIGINT, run.status) << run.out << run.err;
  const std::vector<json> done = Of(Events(run.out), "done");
  ASSERT_EQ(3u, done.size()) << run.out;
  for (const json &d : done) {
    EXPECT_FALSE(d.value("ok", true));
    EXPECT_EQ("interrupted", d.value("error", "")) << d.dump();
  }
  EXPECT_EQ("1", ReadText(s.work / "qvtool-serial.txt").substr(0, 1)) << "the numbers went back";
  EXPECT_EQ(3, Count(ReadText(s.work / "log.csv"), ",failed: interrupted,"));
}

// 64 ports, every board there when the station starts: 64 serials, each
// once, nothing left out, and boards found at once take theirs in the order
// `list` shows them.
TEST(Station, SixtyFourPorts) {
  Station s(Work());
  std::vector<int> ports;
  for (int port = 1; port <= 64; ++port) ports.push_back(port);
  s.hub.Plug(ports);
  s.Run({"--serial", "SN{n:04}", "--count", "64"});
  const Outcome run = s.End();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::vector<json> done = Of(Events(run.out), "done");
  ASSERT_EQ(64u, done.size()) << run.out;
  std::set<std::string> serials, paths;
  for (int port = 1; port <= 64; ++port) {
    const std::vector<json> one = Of(done, "done", port);
    ASSERT_EQ(1u, one.size()) << port;
    char serial[16];
    std::snprintf(serial, sizeof serial, "SN%04d", port);
    EXPECT_EQ(serial, one[0].value("serial", "")) << one[0].dump();
  }
  for (const json &d : done) {
    EXPECT_TRUE(d.value("ok", false)) << d.dump();
    serials.insert(d.value("serial", ""));
    paths.insert(d.value("path", ""));
  }
  EXPECT_EQ(64u, serials.size());
  EXPECT_EQ(64u, paths.size());
  EXPECT_EQ(1u, serials.count("SN0001"));
  EXPECT_EQ(1u, serials.count("SN0064"));
}

// Numbers from the ledger: each board's attempt a row of this station, the
// audit clean; a board plugged again is recorded adopted, its number kept.
TEST(Station, WithTheLedger) {
  Station s(Work());
  const std::string ledger = "Driver=SQLite3;Database=" + (s.work / "line.db").string();
  s.hub.Plug({1, 2});
  s.Run({"--serial", "LN{n:04}", "--ledger", ledger, "--station", "bench-7", "--count", "3"});
  ASSERT_TRUE(WaitFor(s.work, "station", [](const std::vector<json> &e) { return Done(e, 1) && Done(e, 2); }))
      << ReadText(s.work / "station.out") << ReadText(s.work / "station.err");
  s.hub.Plug({2});
  ASSERT_TRUE(WaitFor(s.work, "station", [](const std::vector<json> &e) { return Of(e, "removed", 1).size() == 1; }));
  s.hub.Plug({1, 2});
  const Outcome run = s.End();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::vector<json> again = Of(Events(run.out), "done", 1);
  ASSERT_EQ(2u, again.size()) << run.out;
  EXPECT_EQ(again[0].value("serial", "x"), again[1].value("serial", "y"));
  EXPECT_TRUE(again[1].value("adopted", false));

  const Outcome audit = Tool(s.work, s.hub.world, {"ledger", "audit", "--ledger", ledger});
  EXPECT_EQ(0, audit.status) << audit.out << audit.err;
  const Outcome rows = Tool(s.work, s.hub.world, {"ledger", "export", "--ledger", ledger});
  EXPECT_EQ(2, Count(rows.out, ",verified,")) << rows.out;
  EXPECT_EQ(1, Count(rows.out, ",adopted,")) << rows.out;
  EXPECT_EQ(3, Count(rows.out, ",bench-7,")) << rows.out;
}

// Without --json and without a terminal: a plain line per event.
TEST(Station, PlainLinesWithoutATerminal) {
  Station s(Work());
  s.hub.Plug({5});
  s.pid = Start(s.work, s.hub.world, Under().tool, {"station", "t.bin", "--no-backup", "--count", "1"}, "station");
  const Outcome run = s.End();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(2u, lines.size()) << run.out;
  EXPECT_EQ("arrived: USB 6250 Video, at " + PortPath(5), lines[0]);
  EXPECT_EQ("USB 6250 Video: ok, 64 words written, at " + PortPath(5), lines[1]);
}

// What stops the station before any board: a ledger it cannot reach (3), an
// option it cannot use (2).
TEST(Station, RefusedAtTheStart) {
  const struct {
    const char *name;
    std::vector<std::string> args;
    int status;
    const char *error;
  } kCases[] = {
      {"no_ledger", {"--serial", "SN{n}", "--ledger", "Driver=SQLite3;Database=/nonexistent/folder/line.db"}, 3,
       "ledger: cannot connect"},
      {"count_zero", {"--count", "0"}, 2, "--count: a decimal number from 1 to 999999999"},
      {"count_hex", {"--count", "0x10"}, 2, "--count: a decimal number from 1 to 999999999"},
      {"bad_address", {"--http", "localhost:80"}, 2, "--http: "},
      {"no_n", {"--serial", "SN-1"}, 2, "has no {n}"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path work = Work() / c.name;
    fs::create_directories(work);
    Station s(work);
    s.hub.Plug({1});
    std::vector<std::string> args = {"station", "t.bin", "--no-backup"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Tool(work, s.hub.world, args);
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.error)) << run.err;
    EXPECT_FALSE(fs::exists(work / "port1.bin")) << "a board was touched";
  }
}

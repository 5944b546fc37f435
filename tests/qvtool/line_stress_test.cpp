// A line of stations at once: four stations, each programming its boards one
// after the other, killed (SIGKILL) at random moments and started again on
// the same board, or (every third kill) the board set aside and a new one
// loaded; on PostgreSQL the server is restarted once in the middle.
// Afterwards no two parts (shipped or set aside, if signed) hold one serial,
// every shipped part's last row says ok, every reservation left open is one
// no shipped part holds (closed by hand
// then, and the audit passes), and every number neither on a part nor free
// is named as a gap by the audit. The same with the counter file, shared by
// the four on one machine: no killed station leaves anything that stops the
// next run.
//
// QV_STRESS_BOARDS sets the boards per station (default 6: bounded for the
// test run; bench/line_stress.sh runs 25).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ledger_databases.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStations = 4;

int BoardsPerStation() {
  const char *set = std::getenv("QV_STRESS_BOARDS");
  return set != nullptr && std::atoi(set) > 0 ? std::atoi(set) : 6;
}

// The serial a part holds: "SN" and five digits, as UTF-16 in its string area.
std::string SerialOnPart(const std::string &part) {
  std::string needle = std::string("S\0N\0", 4);
  const size_t at = part.find(needle);
  if (at == std::string::npos || at + 4 + 10 > part.size()) return std::string();
  std::string serial = "SN";
  for (size_t i = at + 4; i < at + 14; i += 2) serial += part[i];
  return serial;
}

// Counts of what a station went through, written by the station's process.
struct StationFigures {
  int boards = 0, runs = 0, kills = 0, failures = 0, swaps = 0;
};

// Whether a part is signed: its first word is the image's.
bool Signed(const std::string &part, const std::string &image) {
  return part.size() >= 4 && image.size() >= 4 && part.compare(0, 4, image, 0, 4) == 0;
}

// One station, in a process of its own: each board blank at first, run
// until a run ends well; a third of the runs killed at a random moment.
[[noreturn]] void RunStation(int station, const fs::path &dir, const std::vector<std::string> &common, int boards) {
  std::mt19937 random(static_cast<unsigned>(station * 7919 + getpid()));
  StationFigures f;
  for (int b = 1; b <= boards; ++b) {
    fs::remove(dir / "eeprom0.bin");
    for (int attempt = 0;; ++attempt) {
      if (attempt == 40) _exit(3);  // never settles: the test fails
      std::vector<std::string> args = common;
      const std::string tag = "run";
      const pid_t pid = Start(dir, dir / "world.toml", Under().tool, args, tag);
      ++f.runs;
      if (random() % 3 == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        kill(pid, SIGKILL);
      }
      const Outcome r = Finish(pid, dir, tag);
      if (r.status == -1 && ++f.kills % 3 == 0 && fs::exists(dir / "eeprom0.bin")) {
        // The operator sets the board aside and loads a new one.
        ++f.swaps;
        fs::rename(dir / "eeprom0.bin", dir / ("aside-" + std::to_string(f.swaps) + ".bin"));
      }
      if (r.status == 0) break;
      if (r.status != -1) {
        ++f.failures;  // e.g. the ledger's server restarting: try again
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
    fs::copy_file(dir / "eeprom0.bin", dir / ("shipped-" + std::to_string(b) + ".bin"),
                  fs::copy_options::overwrite_existing);
    ++f.boards;
  }
  WriteText(dir / "figures", std::to_string(f.boards) + " " + std::to_string(f.runs) + " " +
                                 std::to_string(f.kills) + " " + std::to_string(f.failures) + " " +
                                 std::to_string(f.swaps) + "\n");
  _exit(0);
}

// Fields of a CSV line (a quoted field may hold commas and doubled quotes;
// none of the rows checked here holds a line end).
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

class LineStress : public ::testing::TestWithParam<const char *> {};

TEST_P(LineStress, NoSerialTwiceNoneLostUnseen) {
  if (!Under().launcher.empty()) {
    GTEST_SKIP() << "under Wine, wine-run.sh runs one program at a time per prefix (they share its registry): "
                    "four stations cannot run at once; the ledger cases run under Wine one by one";
  }
  const std::string engine = GetParam();
  const bool counter = engine == "counter";
  const fs::path work = Work() / engine;
  fs::create_directories(work);
  // The server this case restarts is its own (the fixture ledger_pg_stress):
  // the other cases' server is never restarted under them.
  const std::string script = std::string(QV_SOURCE_DIR) + "/tests/ledger/pg_server.sh ";
  TestDatabase db;
  if (!counter) {
    bool skip = false;
    std::string why;
    if (!db.Make(engine, &skip, &why)) {
      if (skip) GTEST_SKIP() << why;
      FAIL() << why;
    }
  }
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const int boards = BoardsPerStation();
  const auto started = std::chrono::steady_clock::now();

  std::vector<pid_t> stations;
  for (int s = 1; s <= kStations; ++s) {
    const fs::path dir = work / ("station" + std::to_string(s));
    fs::create_directories(dir);
    World(dir);
    fs::copy_file(work / "t.bin", dir / "t.bin");
    std::vector<std::string> args = {"--json", "eeprom", "write", "t.bin", "--serial", "SN{n:05}", "--no-backup",
                                     "--log", "log.csv"};
    if (counter) {
      args.insert(args.end(), {"--counter", (work / "shared-counter.txt").string()});
    } else {
      args.insert(args.end(), {"--ledger", db.connection(), "--station", "station" + std::to_string(s)});
    }
    const pid_t pid = fork();
    if (pid == 0) RunStation(s, dir, args, boards);
    stations.push_back(pid);
  }
  // The server restarted once, when about half the boards are done.
  bool restarted = false;
  if (engine == "postgresql") {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      int shipped = 0;
      for (int s = 1; s <= kStations; ++s) {
        for (const auto &e : fs::directory_iterator(work / ("station" + std::to_string(s)))) {
          shipped += e.path().filename().string().compare(0, 8, "shipped-") == 0;
        }
      }
      if (shipped * 2 >= kStations * boards || std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string restart = script + "restart " + fs::path(std::getenv("QV_LEDGER_PG")).parent_path().string();
    restarted = std::system(restart.c_str()) == 0;
    EXPECT_TRUE(restarted);
  }
  for (pid_t pid : stations) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station never settled a board";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // No two parts hold one serial, the ones set aside (if signed) included.
  const std::string image = ReadText(work / "t.bin");
  std::map<std::string, int> onParts, everywhere;
  StationFigures all;
  for (int s = 1; s <= kStations; ++s) {
    const fs::path dir = work / ("station" + std::to_string(s));
    for (int b = 1; b <= boards; ++b) {
      const std::string serial = SerialOnPart(ReadText(dir / ("shipped-" + std::to_string(b) + ".bin")));
      EXPECT_FALSE(serial.empty()) << "station " << s << " board " << b;
      ++onParts[serial];
      ++everywhere[serial];
    }
    std::istringstream figures(ReadText(dir / "figures"));
    StationFigures f;
    figures >> f.boards >> f.runs >> f.kills >> f.failures >> f.swaps;
    for (int a = 1; a <= f.swaps; ++a) {
      const std::string part = ReadText(dir / ("aside-" + std::to_string(a) + ".bin"));
      if (Signed(part, image)) ++everywhere[SerialOnPart(part)];
    }
    all.boards += f.boards;
    all.runs += f.runs;
    all.kills += f.kills;
    all.failures += f.failures;
    all.swaps += f.swaps;
  }
  int duplicates = 0;
  for (const auto &[serial, parts] : everywhere) duplicates += parts > 1;
  EXPECT_EQ(0, duplicates);
  EXPECT_EQ(static_cast<size_t>(kStations * boards), onParts.size());
  std::printf("%s: %d boards, %d runs, %d killed, %d set aside, %d failed and run again, %s restart, "
              "duplicates %d, %.1f s\n",
              engine.c_str(), all.boards, all.runs, all.kills, all.swaps, all.failures, restarted ? "1" : "no",
              duplicates, seconds);
  if (counter) {
    // A killed station held the counter's lock: the next run never waited
    // it out, nor failed for it.
    EXPECT_EQ(0, all.failures);
    return;
  }

  // Every shipped part's last row says ok (the database keeps one row per
  // serial taking it).
  const Outcome exported = Tool(work, work / "none.toml", {"ledger", "export", "--ledger", db.connection()});
  ASSERT_EQ(0, exported.status) << exported.err;
  std::map<std::string, std::string> lastState;  // serial -> its last row's state
  std::set<long> held, freed;
  std::vector<std::string> open;
  for (const std::string &line : Lines(exported.out)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 12 || f[0] == "time") continue;
    const std::string &state = f[11];
    const long number = std::atol(f[7].c_str());
    if (state == "released") {
      freed.insert(number);
      continue;
    }
    held.insert(number);
    lastState[f[2]] = state;
    if (state == "reserved") open.push_back(f[2]);
  }
  for (const auto &[serial, parts] : onParts) {
    EXPECT_TRUE(lastState[serial] == "verified" || lastState[serial] == "adopted" || lastState[serial] == "written")
        << serial << " ends " << lastState[serial];
  }
  // A reservation left open is one no shipped part holds (its run was killed
  // before the part was signed, or the part was set aside): closed by hand.
  for (const std::string &serial : open) {
    EXPECT_EQ(0, onParts.count(serial)) << serial << " is on a shipped part and still reserved";
    EXPECT_EQ(0, Tool(work, work / "none.toml",
                      {"ledger", "close", serial, "--reason", "killed before signing", "--ledger", db.connection()})
                     .status);
  }
  std::printf("%s: %zu reservations left open, closed by hand\n", engine.c_str(), open.size());
  // A number is on a part, free again, or a gap the audit names.
  const Outcome audit = Tool(work, work / "none.toml", {"ledger", "audit", "--ledger", db.connection()});
  EXPECT_EQ(0, audit.status) << audit.out;
  std::set<long> gaps;
  for (const std::string &line : Lines(audit.out)) {
    // "gap SN{n:05} 12: rows ..." (the pattern has a colon of its own)
    // or "gap SN{n:05} 12-14: 3 numbers"
    if (line.compare(0, 4, "gap ") != 0) continue;
    const size_t end = line.find(": ");
    const std::string range = line.substr(line.rfind(' ', end) + 1, end - line.rfind(' ', end) - 1);
    const long first = std::atol(range.c_str());
    const long lastOne = range.find('-') == std::string::npos ? first : std::atol(range.c_str() + range.find('-') + 1);
    for (long n = first; n <= lastOne; ++n) gaps.insert(n);
  }
  const long last = held.empty() ? 0 : *held.rbegin();
  for (long n = 1; n <= last; ++n) {
    char serial[32];
    std::snprintf(serial, sizeof serial, "SN%05ld", n);
    // A board killed after its row was settled may be the one set aside.
    const bool onPart = everywhere.count(serial) != 0;
    const bool isFree = freed.count(n) != 0 && held.count(n) == 0;
    EXPECT_TRUE(onPart || isFree || gaps.count(n) != 0) << n << " is lost unseen\n" << audit.out;
    EXPECT_FALSE(onParts.count(serial) != 0 && gaps.count(n) != 0) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Stations, LineStress, ::testing::Values("counter", "sqlite", "postgresql"));

}  // namespace

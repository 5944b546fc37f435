// The station's port table and its terminal frame, in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "station_display.h"
#include "station_ports.h"

namespace {

using Clock = StationPorts::Clock;
using std::chrono::milliseconds;

// What the table shows after a sequence of events on ports "a" and "b".
TEST(StationPorts, EachEventMovesItsPortOnly) {
  // All times are counted from this one point, so the elapsed times are exact and no test has to
  // sleep.
  const Clock::time_point t0 = Clock::now();
  const struct {
    const char *name;
    void (*events)(StationPorts &, Clock::time_point);
    // One state for each row expected, in the order the ports were first seen. A port that never
    // arrived has no entry.
    std::vector<PortState> states;  // a, b
    StationCounts counts;           // done, failed, in hand
  } kCases[] = {
      {"done", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         p.Finished("a", true, "SN1", "", t + milliseconds(1500));
       }, {PortState::Done}, {1, 0, 0}},
      {"failed_then_pulled", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         // Pulling the board empties the row, but the failure stays in the total: the counts are
         // of boards, not of what is plugged in now.
         p.Finished("a", false, "", "why", t);
         p.Removed("a");
       }, {PortState::Empty}, {0, 1, 0}},
      {"pulled_in_hand_counts_once_finished", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         // A port pulled while its board is in hand stays Working until Finished comes. That call
         // then counts the result and leaves the port Empty, not Failed, since the board is gone.
         p.Removed("a");
         p.Finished("a", false, "", "gone", t);
       }, {PortState::Empty}, {0, 1, 0}},
      {"pulled_in_hand_still_working", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         p.Removed("a");
       }, {PortState::Working}, {0, 0, 1}},
      {"two_ports_in_first_seen_order", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         p.Arrived("b", "B", t);
         p.Finished("b", true, "SN2", "", t);
       }, {PortState::Working, PortState::Done}, {1, 0, 1}},
      {"a_second_finish_is_not_counted", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         p.Finished("a", true, "SN1", "", t);
         // The port is no longer in hand, so the late failure changes neither its state nor the
         // counts. Removing "b", which never arrived, must not add a row either.
         p.Finished("a", false, "", "late", t);
         p.Removed("b");
       }, {PortState::Done}, {1, 0, 0}},
      {"plugged_again", [](StationPorts &p, Clock::time_point t) {
         p.Arrived("a", "A", t);
         p.Finished("a", false, "", "why", t);
         p.Removed("a");
         // The new board takes over the old row instead of adding one. The earlier failure stays
         // counted, so the result is one failed and one in hand.
         p.Arrived("a", "A2", t);
       }, {PortState::Working}, {0, 1, 1}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    StationPorts ports;
    c.events(ports, t0);
    StationCounts counts;
    const std::vector<PortRow> rows = ports.Rows(t0 + milliseconds(2000), &counts);
    ASSERT_EQ(c.states.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(c.states[i], rows[i].state) << i;
    EXPECT_EQ(c.counts.done, counts.done);
    EXPECT_EQ(c.counts.failed, counts.failed);
    EXPECT_EQ(c.counts.inHand, counts.inHand);
  }
}

TEST(StationPorts, ARowSaysWhatAPersonNeeds) {
  const Clock::time_point t0 = Clock::now();
  StationPorts ports;
  ports.Arrived("p1", "USB 6250 Video", t0);
  ports.Arrived("p2", "USB 6250 Video", t0);
  ports.Finished("p1", true, "SN0001", "ignored when ok", t0 + milliseconds(1500));
  ports.Finished("p2", false, "SN0002", "Error while writing EPROM", t0 + milliseconds(700));
  ports.Arrived("p3", "USB 6260 Video", t0 + milliseconds(1000));
  // The counts are optional: a null pointer asks for the rows alone. At 4000 ms the port that
  // arrived at 1000 has worked for 3000, while the finished ones keep their 1500 and 700.
  const std::vector<PortRow> rows = ports.Rows(t0 + milliseconds(4000), nullptr);
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("SN0001", rows[0].serial);
  EXPECT_EQ("", rows[0].error);
  EXPECT_EQ(1500, rows[0].elapsed.count());  // how long it took, not since
  EXPECT_EQ("Error while writing EPROM", rows[1].error);
  EXPECT_EQ(700, rows[1].elapsed.count());
  EXPECT_EQ("USB 6260 Video", rows[2].device);
  EXPECT_EQ(3000, rows[2].elapsed.count());  // still working: since it arrived
  EXPECT_STREQ("empty", PortStateWord(PortState::Empty));
  EXPECT_STREQ("working", PortStateWord(PortState::Working));
  EXPECT_STREQ("done", PortStateWord(PortState::Done));
  EXPECT_STREQ("failed", PortStateWord(PortState::Failed));
}

// Workers change their own ports while the display reads the table: the
// counts add up (ThreadSanitizer judges the rest).
TEST(StationPorts, WorkersAndTheDisplayAtOnce) {
  StationPorts ports;
  std::atomic<bool> stop{false};
  std::thread display([&] {
    while (!stop) {
      StationCounts counts;
      const std::vector<PortRow> rows = ports.Rows(Clock::now(), &counts);
      // Rows and counts come from one call and must fit together: boards in hand can never
      // outnumber the rows.
      EXPECT_LE(counts.inHand, rows.size());
    }
  });
  std::vector<std::thread> workers;
  for (int w = 0; w < 8; ++w) {
    // w is captured by value because the loop goes on changing it. Each worker has a path of its
    // own, so no two report on the same port.
    workers.emplace_back([&ports, w] {
      const std::string path = "port" + std::to_string(w);
      for (int i = 0; i < 200; ++i) {
        ports.Arrived(path, "board", Clock::now());
        // i % 4 is 0 for 50 of the 200 rounds, so each worker adds 50 failures and 150 successes.
        ports.Finished(path, i % 4 != 0, "SN", "why", Clock::now());
        ports.Removed(path);
      }
    });
  }
  for (std::thread &t : workers) t.join();
  // Set only after the workers are joined, so that the display can go on reading for as long as
  // they write.
  stop = true;
  display.join();
  StationCounts counts;
  // Each port was removed last, yet its row stays in the table as an empty one.
  EXPECT_EQ(8u, ports.Rows(Clock::now(), &counts).size());
  EXPECT_EQ(8u * 150, counts.done);
  EXPECT_EQ(8u * 50, counts.failed);
  EXPECT_EQ(0u, counts.inHand);
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte é counts once.
// Each code point is taken as one column wide.
size_t Characters(const std::string &text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// However many ports and however small the terminal: no line wraps and the
// frame never scrolls; the ports left out are counted.
TEST(StationFrame, NeverLargerThanTheTerminal) {
  // A frame uses at most one line fewer than the terminal has. At 24 rows that is 23: the heading
  // and 22 ports. With 23 ports the last line is needed for the tail, so 21 are shown and 2
  // counted; with 64, 43 are counted. With one row only the heading is left.
  const struct {
    size_t ports;
    TerminalSize size;
    size_t lines;        // the frame's
    const char *last;    // its last line begins so
  } kCases[] = {
      {3, {24, 80}, 4, "  3 "},
      {64, {24, 80}, 23, "... and 43 more ports"},
      {22, {24, 80}, 23, " 22 "},
      {23, {24, 80}, 23, "... and 2 more ports"},
      {5, {3, 20}, 2, "... and 5 more ports"},
      {5, {1, 10}, 1, "station "},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.ports);
    std::vector<PortRow> rows(c.ports);
    for (size_t i = 0; i < rows.size(); ++i) {
      // The path has to be long: with the error text beside it, a failed row passes 79 columns and
      // must be cut.
      rows[i].path = "\\\\?\\usb#vid_0000&pid_6250#hub&0&" + std::to_string(i) + "#{65e8773d}\\global";
      rows[i].state = i % 2 ? PortState::Failed : PortState::Done;
      rows[i].serial = "SN" + std::to_string(i);
      rows[i].error = "Error while writing EPROM";
    }
    const std::vector<std::string> frame = StationFrame("bench-7", {1, 2, 3}, rows, c.size);
    EXPECT_EQ(c.lines, frame.size());
    for (const std::string &line : frame) EXPECT_LE(Characters(line), static_cast<size_t>(c.size.cols - 1)) << line;
    // The expected start is cut to the same width as the frame: at 20 columns the tail's 20
    // characters lose their last one. Finding it at position 0 means that the line begins with it.
    EXPECT_EQ(0u, frame.back().find(std::string(c.last).substr(0, std::min<size_t>(c.size.cols - 1, strlen(c.last)))))
        << frame.back();
  }
}

TEST(StationFrame, SaysTheCountsAndEachPortsStateAndShowsNoControlCharacter) {
  std::vector<PortRow> rows(3);
  rows[0] = {"p1", "USB 6250 Video", PortState::Done, "SN0001", "", milliseconds(2100)};
  // These bytes would set the title of many terminals. The frame must show both control bytes as
  // codes and leave the text between them as it is.
  rows[1] = {"p2", "USB \x1b]0;owned\x07 Video", PortState::Working, "", "", milliseconds(400)};
  rows[2] = {"p3", "x", PortState::Failed, "", "Error while writing EPROM", milliseconds(900)};
  const std::vector<std::string> frame = StationFrame("bench-7", {1, 1, 1}, rows, {24, 80});
  ASSERT_EQ(4u, frame.size());
  EXPECT_EQ("station bench-7: done 1, failed 1, in hand 1", frame[0]);
  // A finished row shows its serial, a working one its device and a failed one its error. Times
  // are in whole seconds, rounded down: 2100 ms is 2s and 900 ms is 0s.
  EXPECT_EQ("  1 done    SN0001  2s  p1", frame[1]);
  EXPECT_EQ("  2 working USB \\x1b]0;owned\\x07 Video  0s  p2", frame[2]);
  EXPECT_EQ("  3 failed  Error while writing EPROM  0s  p3", frame[3]);
  // A serial of two-byte characters is cut between characters, never
  // inside one: 41 columns, 12 of them before the serial.
  for (size_t plain : {26u, 27u}) {
    // 41 - 12 leaves 29 columns, so 26 plain letters leave room for three accents and 27 for two.
    // Two lengths are tried because a cut by bytes could fall between characters by luck: after 26
    // letters it would leave 3 bytes, one accent and a half.
    std::string accents;
    for (int i = 0; i < 4; ++i) accents += "\xc3\xa9";
    rows[0].serial = std::string(plain, 'S') + accents;
    std::string expected = "  1 done    " + std::string(plain, 'S');
    for (size_t i = 0; i < 41 - 12 - plain; ++i) expected += "\xc3\xa9";
    EXPECT_EQ(expected, StationFrame("b", {}, rows, {24, 42})[1]);
  }
}

}  // namespace

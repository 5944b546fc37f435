// Numbers as typed, serial patterns, the counter file and SHA-256.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_line.h"
#include "json_output.h"
#include "serial_books.h"
#include "serial_counter.h"
#include "sha256.h"

namespace {

TEST(ToolPieces, NumbersAreHexAndAnythingElseIsRefused) {
  struct Case {
    const char *text;
    bool ok;
    uint32_t value;
  };
  // The limit is on the value, not on the digits typed: nine digits pass as "000000001", while
  // "123456789" needs more than 32 bits. A prefix with no digits after it, or a second prefix, is
  // refused.
  static const Case kCases[] = {
      {"12", true, 0x12},       {"0x1f", true, 0x1f},     {"0XAB", true, 0xab},
      {"ffffffff", true, ~0u},  {"000000001", true, 1},   {"0", true, 0},
      {"", false, 0},           {"0x", false, 0},         {"1g", false, 0},
      {"-1", false, 0},         {"0x0x1", false, 0},      {"123456789", false, 0},
  };
  for (const Case &c : kCases) {
    // No case expects 0xdead, so a success that stores nothing is noticed.
    uint32_t v = 0xdead;
    EXPECT_EQ(c.ok, ParseNumber(c.text, &v)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, v) << c.text;
    }
  }
}

TEST(ToolPieces, SerialPatterns) {
  std::tm date = {};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the date prints as
  // 20240307.
  date.tm_year = 2024 - 1900;
  date.tm_mon = 2;
  date.tm_mday = 7;
  struct Case {
    const char *pattern;
    uint64_t n;
    const char *out;
  };
  // The width is a minimum: 42 under {n:05} is padded to 00042, but 123 under {n:02} keeps its
  // three digits.
  static const Case kCases[] = {
      {"SN{n}", 42, "SN42"},
      {"SN{n:05}", 42, "SN00042"},
      {"{yyyy}{mm}{dd}-{n:03}", 7, "20240307-007"},
      {"{yy}/{n:02}", 123, "24/123"},
  };
  for (const Case &c : kCases) {
    std::string out, error;
    EXPECT_TRUE(ExpandSerialPattern(c.pattern, c.n, date, &out, &error)) << error;
    EXPECT_EQ(c.out, out);
  }
  std::string out, error;
  // An unknown field and a brace that is never closed both fail the whole pattern.
  EXPECT_FALSE(ExpandSerialPattern("{x}", 1, date, &out, &error));
  EXPECT_FALSE(ExpandSerialPattern("SN{n", 1, date, &out, &error));
}

TEST(ToolPieces, CounterStartsAtOneAndAdvances) {
  const std::string path = testing::TempDir() + "/qvtool-counter-test.txt";
  std::filesystem::remove(path);
  {
    // The inner block ends this lock's life before a second CounterLock takes the same path.
    CounterLock lock(path);
    std::string error;
    ASSERT_TRUE(lock.Acquire(&error)) << error;
    uint64_t next = 0;
    // With no counter file, ReadNext succeeds and gives 1.
    ASSERT_TRUE(lock.ReadNext(&next, &error));
    EXPECT_EQ(1u, next);
    ASSERT_TRUE(lock.WriteNext(5, &error));
    ASSERT_TRUE(lock.ReadNext(&next, &error));
    EXPECT_EQ(5u, next);
  }
  std::ofstream(path) << "x12\n";
  CounterLock lock(path);
  std::string error;
  uint64_t next = 0;
  ASSERT_TRUE(lock.Acquire(&error));
  EXPECT_FALSE(lock.ReadNext(&next, &error));
}

// The first board of a gang records its number and those of the boards
// waiting behind it in one write; they take theirs without another, and at
// the end the numbers no board took go back, as does a last number whose
// board failed without holding it.
TEST(ToolPieces, TheCounterBookRecordsWaitingBoardsAtOnceAndGivesBackWhatNoBoardTook) {
  struct Case {
    const char *name;
    size_t waiting;          // boards behind the first when it takes
    size_t taking;           // how many then take a number
    bool lastFailsUnheld;    // the last one taken fails without holding it
    const char *afterFirst;  // the counter after the first board's number
    const char *atEnd;       // after Close
  };
  static const Case kCases[] = {
      {"a board alone", 0, 1, false, "2\n", "2\n"},
      {"three at once", 2, 3, false, "4\n", "4\n"},
      {"recorded for four, one took", 3, 1, false, "5\n", "2\n"},
      {"three at once, the last failed unheld", 2, 3, true, "4\n", "3\n"},
  };
  const std::string path = testing::TempDir() + "/qvtool-book-" + std::to_string(getpid()) + ".txt";
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    bool unreadable = false;
    std::string error;
    std::unique_ptr<SerialBook> book = OpenCounterBook(path, "SN{n}", nullptr, false, &unreadable, &error);
    ASSERT_TRUE(book) << error;
    const PlaceSerialFn place = [](uint64_t number, std::string *serial, std::string *sha, std::string *) {
      *serial = "SN" + std::to_string(number);
      sha->clear();
      return true;
    };
    const PlaceKnownFn known = [](const std::string &, std::string *, std::string *) { return false; };
    std::vector<std::string> counter;
    for (size_t slot = 0; slot < c.taking; ++slot) {
      BoardFacts facts;
      facts.path = "port" + std::to_string(slot);
      facts.readyAfter = slot == 0 ? c.waiting : c.waiting - slot;
      BoardSerial serial;
      ASSERT_TRUE(book->Take(slot, facts, place, known, &serial, &error)) << error;
      EXPECT_EQ(slot + 1, serial.number);
      EXPECT_EQ("SN" + std::to_string(slot + 1), serial.serial);
      std::ifstream in(path);
      counter.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      BoardOutcome outcome;
      outcome.ok = !(c.lastFailsUnheld && slot + 1 == c.taking);
      ASSERT_TRUE(book->Record(slot, serial, outcome, &error)) << error;
    }
    // Recorded once, by the first: the others found their numbers there.
    for (const std::string &seen : counter) EXPECT_EQ(c.afterFirst, seen);
    book->Close();
    book.reset();
    std::ifstream in(path);
    EXPECT_EQ(c.atEnd, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".lock");
}

// A result line is one JSON object, keys in the order added, no blanks;
// control characters and DEL as \u00XX as they always were, UTF-8 as it is,
// and bytes that are no UTF-8 as U+FFFD, so that every line is JSON.
TEST(ToolPieces, JsonLinesEscapeAsTheyAlwaysDidAndStayUtf8) {
  struct Case {
    const char *value;
    const char *json;
  };
  // Each byte of the surrogate ed a0 80 becomes its own U+FFFD, three in all. The literal "a\xff"
  // "b" is split because b is a hex digit and would otherwise join the escape.
  static const Case kCases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"t\tn\nr\rb\bf\f", "\"t\\u0009n\\u000ar\\u000db\\u0008f\\u000c\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"\\n\\t\\u0041", "\"\\\\n\\\\t\\\\u0041\""},  // typed backslashes stay text
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate is no UTF-8
  };
  for (const Case &c : kCases) {
    // A const char * converts to bool in preference to std::string, so the quoted text expected
    // here also shows that Add keeps such a value as text. The number must keep all 20 digits,
    // which a double could not hold.
    const std::string line = JsonLine().Add("ok", true).Add("v", c.value).AddNumber("n", 18446744073709551615u).Text();
    EXPECT_EQ(std::string("{\"ok\":true,\"v\":") + c.json + ",\"n\":18446744073709551615}", line) << c.value;
  }
  // Keys are escaped like values.
  EXPECT_EQ("{\"a\\u0009\":false}", JsonLine().Add("a\t", false).Text());
}

TEST(ToolPieces, Sha256KnownValues) {
  // A null pointer is accepted when the length is 0.
  EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", Sha256Hex(nullptr, 0));
  const std::string abc = "abc";
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
            Sha256Hex(reinterpret_cast<const uint8_t *>(abc.data()), abc.size()));
  // These 56 bytes plus the padding byte and the 8-byte length make 65, one more than a 64-byte
  // block, so the padding spills into a second block.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
            Sha256Hex(reinterpret_cast<const uint8_t *>(two.data()), two.size()));
}

}  // namespace

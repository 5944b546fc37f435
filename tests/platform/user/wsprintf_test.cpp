// wsprintfA: the conversions the programs use and the 1024-byte limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct Case {
  std::string got;
  const char *want;
};

// Formats into a buffer larger than the 1024-byte limit and checks that the returned count equals
// the text's length, terminator excluded. The filler keeps a missing terminator from passing as a
// short result.
template <typename... Args>
std::string Format(const char *fmt, Args... args) {
  char buf[1100];
  memset(buf, '#', sizeof buf);
  int n = wsprintfA(buf, fmt, args...);
  EXPECT_EQ(n, static_cast<int>(strlen(buf))) << fmt;
  return buf;
}

TEST(Wsprintf, Conversions) {
  const DWORD big = 0x10000, mid = 0x100;
  // Widths count the sign, so "%05d" of -42 is "-0042". "%hd" keeps the low 16 bits: 0x1ffff
  // becomes 0xffff, which is -1. An unknown conversion yields its letter, and a lone percent sign
  // at the end stays.
  const Case cases[] = {
      {Format("%x", 0x1ffu), "1ff"},
      {Format("%x", 0u), "0"},
      {Format("%X", 0xabcu), "ABC"},
      {Format("%d", -42), "-42"},
      {Format("%u", 4000000000u), "4000000000"},
      {Format("%01lx", static_cast<DWORD>(1)), "1"},
      {Format("%01lx", static_cast<DWORD>(0)), "0"},
      {Format("%02lx", static_cast<DWORD>(2)), "02"},
      {Format("%02lx", static_cast<DWORD>(0xff)), "ff"},
      {Format("%04lx", mid), "0100"},
      {Format("%08lx", big), "00010000"},
      {Format("%08lx", static_cast<DWORD>(0x80070001)), "80070001"},
      {Format("%lx", static_cast<DWORD>(0xdeadbeef)), "deadbeef"},
      {Format("%ld", static_cast<LONG>(-7)), "-7"},
      {Format("Fatal Error:  %x", static_cast<DWORD>(0x80004005)), "Fatal Error:  80004005"},
      {Format("%s|%-4s|%4s|%.2s", "ab", "c", "d", "xyz"), "ab|c   |   d|xy"},
      {Format("%s", static_cast<const char *>(nullptr)), "(null)"},
      {Format("%c%c", 'o', 'k'), "ok"},
      {Format("100%%"), "100%"},
      {Format("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
      {Format("%#x", 255u), "0xff"},
      {Format("%I64x", 0x123456789abcULL), "123456789abc"},
      {Format("%hd", 0x1ffff), "-1"},
      {Format("%ls", L"w\u00e9"), "w\xC3\xA9"},
      {Format("%q"), "q"},
      {Format("tail %"), "tail %"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, OutputStopsAt1023BytesAndATerminator) {
  std::string longText(3000, 'x');
  char buf[1100];
  memset(buf, '#', sizeof buf);
  // The 3000 characters use up all 1023 places, so nothing of "%d" appears. The byte after the
  // terminator must keep its filler.
  EXPECT_EQ(wsprintfA(buf, "%s%d", longText.c_str(), 5), 1023);
  EXPECT_EQ(buf[1023], '\0');
  EXPECT_EQ(buf[1024], '#');
}

}  // namespace

// Code page conversion: UTF-8 (the ANSI code page) <-> UTF-16 in WCHARs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills wide buffers beforehand, so that a unit the conversion did not write can be recognised.
const WCHAR kGuard = 0x5A5A;

// Passes an explicit length, so no terminator is converted. UTF-8 yields at most one UTF-16 unit
// per byte, so the buffer is always large enough, and the extra 4 keep it non-empty for empty
// input. A failed call returns an empty vector, with 0 in result.
std::vector<WCHAR> ToWide(UINT cp, DWORD flags, const std::string &bytes, int *result) {
  std::vector<WCHAR> out(bytes.size() * 2 + 4, kGuard);
  *result =
      MultiByteToWideChar(cp, flags, bytes.data(), (int)bytes.size(), out.data(), (int)out.size());
  out.resize(*result > 0 ? (size_t)*result : 0);
  return out;
}

// Four bytes per unit is ample: one unit needs at most 3 bytes in UTF-8 and a surrogate pair 4. As
// in ToWide, failure gives an empty string and a result of 0.
std::string ToNarrow(UINT cp, DWORD flags, const std::vector<WCHAR> &wide, LPCCH defaultChar,
                     BOOL *usedDefault, int *result) {
  std::string out(wide.size() * 4 + 4, '#');
  *result = WideCharToMultiByte(cp, flags, wide.data(), (int)wide.size(), &out[0], (int)out.size(),
                                defaultChar, usedDefault);
  out.resize(*result > 0 ? (size_t)*result : 0);
  return out;
}

TEST(MultiByteToWideChar, ConvertsAndReplacesIllFormedInput) {
  struct Case {
    const char *bytes;
    std::vector<WCHAR> wide;
  };
  // A sequence that is valid as far as it goes but cut short becomes one U+FFFD, so F0 9F 98 gives
  // one. Where a byte cannot follow the one before, each byte is replaced separately: 80 may not
  // follow E0, so E0 80 80 gives three.
  const Case kCases[] = {
      {"USB 6250", {'U', 'S', 'B', ' ', '6', '2', '5', '0'}},
      {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},  // é €
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},    // U+1F600, a surrogate pair
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},    // U+10FFFF
      {"a\xFF"
       "b",
       {'a', 0xFFFD, 'b'}},                                    // never a lead byte
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
      {"\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // overlong, three bytes
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // an encoded surrogate
      {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
      {"\xF0\x9F\x98", {0xFFFD}},                              // cut short: one replacement
      {"\xE2\x82"
       "A",
       {0xFFFD, 'A'}},
      {"\x80\x80", {0xFFFD, 0xFFFD}},  // stray continuation bytes
  };
  // Both names for UTF-8 must give the same results.
  for (UINT cp : {(UINT)CP_ACP, (UINT)CP_UTF8}) {
    for (const Case &c : kCases) {
      int result;
      EXPECT_EQ(ToWide(cp, 0, c.bytes, &result), c.wide) << c.bytes;
      EXPECT_EQ(result, (int)c.wide.size()) << c.bytes;
    }
  }
}

TEST(MultiByteToWideChar, StrictModeRefusesIllFormedInput) {
  for (const char *bytes : {"a\xFF", "\xC0\xAF", "\xF0\x9F\x98", "\xED\xA0\x80"}) {
    // Cleared first, so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    int result;
    ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, &result);
    EXPECT_EQ(result, 0) << bytes;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION) << bytes;
  }
  int result;
  // The strict flag must not reject well-formed input.
  EXPECT_EQ(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA9", &result), std::vector<WCHAR>{0xE9});
}

TEST(MultiByteToWideChar, SizesTerminatorsAndShortBuffers) {
  // -1 takes the terminator along and counts it.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, NULL, 0), 4);
  WCHAR out[8];
  for (WCHAR &w : out) w = kGuard;
  // Three characters and the terminator make 4, the same count the sizing call with a destination
  // size of 0 reported.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, out, 8), 4);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], kGuard);

  // Too small: 0 and ERROR_INSUFFICIENT_BUFFER; whole characters only, and
  // nothing beyond the buffer.
  for (WCHAR &w : out) w = kGuard;
  SetLastError(0);
  // After 'a' one unit is left, but U+1F600 needs two, so out[1] keeps its guard value.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xF0\x9F\x98\x80", -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], kGuard) << "half a surrogate pair is never written";
  EXPECT_EQ(out[2], kGuard);

  // An explicit length without a terminator converts just those bytes.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, out, 8), 2);
  EXPECT_EQ(out[1], 'b');
}

TEST(MultiByteToWideChar, RefusesBadArguments) {
  WCHAR out[4];
  struct Case {
    UINT cp;
    DWORD flags;
    const char *src;
    int cb;
    WCHAR *dst;
    int cch;
    DWORD error;
  };
  // Each row spoils one argument of an otherwise valid call, so the error can be put down to that
  // argument.
  const Case kCases[] = {
      {1252, 0, "a", 1, out, 4, ERROR_INVALID_PARAMETER},  // only UTF-8 code pages
      {CP_UTF8, MB_PRECOMPOSED, "a", 1, out, 4, ERROR_INVALID_FLAGS},
      {CP_ACP, 0x100, "a", 1, out, 4, ERROR_INVALID_FLAGS},
      {CP_ACP, 0, NULL, 1, out, 4, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, "a", 0, out, 4, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, "a", -2, out, 4, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, "a", 1, out, -1, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, "a", 1, NULL, 4, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : kCases) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.src, c.cb, c.dst, c.cch), 0);
    EXPECT_EQ(GetLastError(), c.error) << c.cp << " " << c.flags << " " << c.cb;
  }
  // MB_PRECOMPOSED is accepted with CP_ACP although the same flag is refused with CP_UTF8 above.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "a", 1, out, 4), 1);
}

TEST(WideCharToMultiByte, ConvertsAndReplacesUnpairedSurrogates) {
  struct Case {
    std::vector<WCHAR> wide;
    const char *utf8;  // CP_UTF8
    const char *ansi;  // CP_ACP with the default character
    bool usedDefault;
  };
  // CP_UTF8 replaces a bad unit with U+FFFD, CP_ACP with the default character. The 0x1F600 row
  // relies on WCHAR being wider than 16 bits; cut to 16 bits it would be 0xF600, a valid
  // character.
  const Case kCases[] = {
      {{'O', 'K'}, "OK", "OK", false},
      {{0xE9, 0x20AC}, "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", false},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
      {{'a', 0xD83D}, "a\xEF\xBF\xBD", "a?", true},  // high surrogate at the end
      {{0xDE00, 'b'},
       "\xEF\xBF\xBD"
       "b",
       "?b",
       true},  // lone low surrogate
      {{0xD83D, 'c'},
       "\xEF\xBF\xBD"
       "c",
       "?c",
       true},
      {{(WCHAR)0x1F600, 'd'},
       "\xEF\xBF\xBD"
       "d",
       "?d",
       true},  // not a UTF-16 code unit
      {{(WCHAR)-1}, "\xEF\xBF\xBD", "?", true},
  };
  for (const Case &c : kCases) {
    int result;
    EXPECT_EQ(ToNarrow(CP_UTF8, 0, c.wide, NULL, NULL, &result), c.utf8);
    // 7 is neither TRUE nor FALSE, so the check also proves that the call stores the flag when no
    // default was used.
    BOOL used = 7;
    EXPECT_EQ(ToNarrow(CP_ACP, 0, c.wide, NULL, &used, &result), c.ansi);
    EXPECT_EQ(used, c.usedDefault ? TRUE : FALSE) << c.ansi;
  }
  int result;
  BOOL used = FALSE;
  EXPECT_EQ(ToNarrow(CP_ACP, 0, {'x', 0xDC00}, "*", &used, &result), "x*");
  EXPECT_TRUE(used);
  // The default character may be several bytes long, but it has to be valid UTF-8: the lone FF on
  // the next line falls back to "?".
  EXPECT_EQ(ToNarrow(CP_ACP, 0, {0xDC00}, "\xC3\xA9", NULL, &result), "\xC3\xA9");
  EXPECT_EQ(ToNarrow(CP_ACP, 0, {0xDC00}, "\xFF", NULL, &result), "?");

  SetLastError(0);
  ToNarrow(CP_UTF8, WC_ERR_INVALID_CHARS, {'a', 0xDC00}, NULL, NULL, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
}

TEST(WideCharToMultiByte, SizesTerminatorsAndShortBuffers) {
  // In UTF-8 these take 2, 1, 3 and 1 bytes, terminator included: 7 in all.
  const WCHAR text[] = {0xE9, 't', 0x20AC, 0};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, NULL, 0, NULL, NULL), 7);
  char out[8];
  memset(out, '#', sizeof out);
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, NULL, NULL), 7);
  EXPECT_STREQ(out, "\xC3\xA9t\xE2\x82\xAC");
  EXPECT_EQ(out[7], '#');

  memset(out, '#', sizeof out);
  SetLastError(0);
  // The first two characters fill 3 of the 4 bytes; the euro sign needs 3 more, so the last byte
  // stays '#'.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 4, NULL, NULL), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(out, 4), "\xC3\xA9t#") << "the euro sign does not fit and is not split";
  EXPECT_EQ(out[4], '#');
}

TEST(WideCharToMultiByte, RefusesBadArguments) {
  const WCHAR text[] = {'a', 0};
  char out[4];
  BOOL used;
  struct Case {
    UINT cp;
    DWORD flags;
    const WCHAR *src;
    int cch;
    char *dst;
    int cb;
    LPCCH defaultChar;
    BOOL *usedDefault;
    DWORD error;
  };
  // With CP_UTF8 a default character and a used-default pointer are each refused, even though both
  // are fine with CP_ACP.
  const Case kCases[] = {
      {CP_UTF8, 0, text, -1, out, 4, "?", NULL, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, text, -1, out, 4, NULL, &used, ERROR_INVALID_PARAMETER},
      {CP_UTF8, WC_NO_BEST_FIT_CHARS, text, -1, out, 4, NULL, NULL, ERROR_INVALID_FLAGS},
      {CP_ACP, 0x1, text, -1, out, 4, NULL, NULL, ERROR_INVALID_FLAGS},
      {437, 0, text, -1, out, 4, NULL, NULL, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, NULL, -1, out, 4, NULL, NULL, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, text, 0, out, 4, NULL, NULL, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, text, -1, out, -1, NULL, NULL, ERROR_INVALID_PARAMETER},
      {CP_ACP, 0, text, -1, NULL, 4, NULL, NULL, ERROR_INVALID_PARAMETER},
  };
  for (const Case &c : kCases) {
    SetLastError(0);
    EXPECT_EQ(
        WideCharToMultiByte(c.cp, c.flags, c.src, c.cch, c.dst, c.cb, c.defaultChar, c.usedDefault),
        0);
    EXPECT_EQ(GetLastError(), c.error) << c.cp << " " << c.flags;
  }
  // The two arguments refused for CP_UTF8 work together here; the 2 bytes are 'a' and the
  // terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, out, 4, "?", &used), 2);
}

// Every BMP character and a sample of the others survive the round trip.
TEST(CodePages, RoundTripKeepsEveryScalarValue) {
  std::vector<WCHAR> wide;
  // Steps by 1 through the BMP and by 97 above it, which keeps the run short while still sampling
  // the upper planes.
  for (uint32_t cp = 1; cp < 0x110000; cp += cp < 0x10000 ? 1 : 97) {
    // Surrogates are not characters by themselves and would come back as replacements.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      wide.push_back((WCHAR)cp);
    } else {
      // Splits the 20 bits above 0x10000 into two halves of 10. For 0x10061 the offset is 0x61,
      // giving D800 and DC61.
      wide.push_back((WCHAR)(0xD800 + ((cp - 0x10000) >> 10)));
      wide.push_back((WCHAR)(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  int narrowSize;
  std::string narrow = ToNarrow(CP_ACP, 0, wide, NULL, NULL, &narrowSize);
  ASSERT_GT(narrowSize, 0);
  int wideSize;
  // The strict flag makes ill-formed bytes from the first conversion fail here instead of being
  // replaced.
  EXPECT_EQ(ToWide(CP_ACP, MB_ERR_INVALID_CHARS, narrow, &wideSize), wide);
}

TEST(CodePages, AnsiCodePageIsUtf8) {
  // The CP_ACP expectations in the tests above rest on this.
  EXPECT_EQ(GetACP(), (UINT)CP_UTF8);
}

}  // namespace

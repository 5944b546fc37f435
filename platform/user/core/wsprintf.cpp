// wsprintfA: Windows' own small formatter. Conversions %c %C %d %i %u %x %X
// %s %S %p %%, flags - # 0, width and precision, size prefixes h, l (32 bits
// as on Windows, where long is 32 bits), ll and I64 (64 bits). No floating
// point. At most 1024 bytes are written, the terminator included.
#include <windows.h>

#include <string.h>

#include <string>

namespace {

// Counts the terminator, so the longest text is 1023 bytes.
constexpr size_t kMaxOutput = 1024;

// The parsed form of one conversion. A precision of -1 means none was given, which differs from an
// explicit 0. A single 'l' sets only wide and leaves size at 32, so %ld reads a 32-bit argument.
struct Conversion {
  bool left = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;
  int size = 32;      // 16, 32 or 64 bits
  bool wide = false;  // 'l' before c/s, or C/S
};

// Encodes one code point in one to four bytes, the lead byte first. U+00E9 takes the second
// branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string *out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Wide text holds UTF-16 code units; the ANSI code page is UTF-8.
std::string NarrowFromWide(const WCHAR *s, int limit) {
  std::string out;
  // The limit counts UTF-16 units, not output bytes; a negative one means up to the terminator.
  for (int i = 0; s[i] && (limit < 0 || i < limit); ++i) {
    uint32_t u = static_cast<uint32_t>(s[i]) & 0xFFFF;
    if (u >= 0xD800 && u < 0xDC00 && s[i + 1]) {
      uint32_t lo = static_cast<uint32_t>(s[i + 1]) & 0xFFFF;
      if (lo >= 0xDC00 && lo < 0xE000) {
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step of i skips the low half.
        AppendUtf8(&out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner becomes the replacement character U+FFFD.
    AppendUtf8(&out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

std::string Digits(unsigned long long v, unsigned base, bool upper) {
  const char *set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string d;
  // The body runs at least once, so 0 gives "0". Remainders come lowest digit first and go in at
  // the front: 26 in base 16 yields "a", then "1a".
  do {
    d.insert(d.begin(), set[v % base]);
    v /= base;
  } while (v);
  return d;
}

// Width is a minimum and never cuts the text. Zeros go between prefix and digits, so -42 at width
// 6 becomes "-00042"; left alignment wins over zero fill.
void Pad(std::string *out, const Conversion &conv, const std::string &prefix,
         const std::string &body) {
  size_t length = prefix.size() + body.size();
  size_t fill = conv.width > 0 && static_cast<size_t>(conv.width) > length
                    ? static_cast<size_t>(conv.width) - length
                    : 0;
  if (conv.left) {
    *out += prefix + body + std::string(fill, ' ');
  } else if (conv.zero) {
    *out += prefix + std::string(fill, '0') + body;
  } else {
    *out += std::string(fill, ' ') + prefix + body;
  }
}

// Splits the argument into sign and magnitude, then builds digits and prefix separately for Pad.
// The list comes by pointer so that the caller goes on with the next argument.
void Integer(std::string *out, const Conversion &conv, char type, va_list *ap) {
  bool isSigned = type == 'd' || type == 'i';
  unsigned long long magnitude = 0;
  bool negative = false;
  if (conv.size == 64) {
    unsigned long long raw = va_arg(*ap, unsigned long long);
    negative = isSigned && static_cast<long long>(raw) < 0;
    // Unsigned subtraction also gives the right magnitude for the lowest 64-bit value, which has
    // no positive signed counterpart.
    magnitude = negative ? 0ull - raw : raw;
  } else {
    unsigned int raw = va_arg(*ap, unsigned int);
    // A short arrives promoted to int, so a whole int is read and then cut. 0xFFFF prints as -1
    // with %hd and as 65535 with %hu.
    if (conv.size == 16) raw &= 0xFFFF;
    if (isSigned) {
      // Held in 64 bits so that the lowest int can be negated without overflow.
      long long v = conv.size == 16 ? static_cast<short>(raw) : static_cast<int>(raw);
      negative = v < 0;
      magnitude = static_cast<unsigned long long>(negative ? -v : v);
    } else {
      magnitude = raw;
    }
  }
  unsigned base = (type == 'x' || type == 'X' || type == 'p') ? 16 : 10;
  std::string body = Digits(magnitude, base, type == 'X' || type == 'p');
  if (conv.precision >= 0) {
    // An explicit precision of 0 prints no digits for the value 0. Otherwise precision is a
    // minimum digit count: 42 with .5 becomes "00042".
    if (conv.precision == 0 && magnitude == 0) body.clear();
    if (body.size() < static_cast<size_t>(conv.precision))
      body.insert(0, static_cast<size_t>(conv.precision) - body.size(), '0');
  }
  std::string prefix = negative ? "-" : "";
  if (conv.alternate && base == 16 && type != 'p' && magnitude != 0)
    prefix += type == 'X' ? "0X" : "0x";
  Conversion padding = conv;
  // A precision switches zero fill off, as in C: 5 with %08.3d becomes five spaces and "005".
  if (conv.precision >= 0) padding.zero = false;
  Pad(out, padding, prefix, body);
}

}  // namespace

int WINAPI wvsprintfA(LPSTR out, LPCSTR fmt, va_list args) {
  if (!out) return 0;
  if (!fmt) {
    out[0] = '\0';
    return 0;
  }
  va_list ap;
  // Works on a copy, which leaves the caller's list untouched and gives a local va_list whose
  // address can be passed to Integer.
  va_copy(ap, args);
  std::string result;
  // The size test only ends the loop early; one conversion can still overshoot the limit, and the
  // final copy trims that.
  for (const char *p = fmt; *p && result.size() < kMaxOutput; ++p) {
    if (*p != '%') {
      result.push_back(*p);
      continue;
    }
    const char *start = p++;
    Conversion conv;
    for (;; ++p) {
      if (*p == '-')
        conv.left = true;
      else if (*p == '#')
        conv.alternate = true;
      else if (*p == '0')
        conv.zero = true;
      else
        break;
    }
    while (*p >= '0' && *p <= '9') conv.width = conv.width * 10 + (*p++ - '0');
    if (*p == '.') {
      conv.precision = 0;
      for (++p; *p >= '0' && *p <= '9'; ++p) conv.precision = conv.precision * 10 + (*p - '0');
    }
    // The two 64-bit prefixes are tested before the single 'l', which would otherwise match the
    // first letter of "ll".
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      conv.size = 64, p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      conv.size = 64, p += 2;
    } else if (*p == 'l') {
      conv.wide = true, ++p;
    } else if (*p == 'h') {
      conv.size = 16, ++p;
    }
    switch (*p) {
      case '%':
        result.push_back('%');
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        Integer(&result, conv, *p, &ap);
        break;
      // Always reads 64 bits and pads to at least 16 places: 0x1234 prints as 0000000000001234
      // when no '-' or precision is given.
      case 'p': {
        Conversion ptr = conv;
        ptr.size = 64;
        ptr.zero = true;
        if (ptr.width < 16) ptr.width = 16;
        Integer(&result, ptr, 'p', &ap);
        break;
      }
      case 'c':
      case 'C': {
        int c = va_arg(ap, int);
        std::string body;
        if (conv.wide || *p == 'C')
          AppendUtf8(&body, static_cast<uint32_t>(c) & 0xFFFF);
        else
          body.push_back(static_cast<char>(c));
        Conversion s = conv;
        // Zero fill is for numbers; characters and strings are padded with spaces.
        s.zero = false;
        Pad(&result, s, "", body);
        break;
      }
      case 's':
      case 'S': {
        std::string body;
        if (conv.wide || *p == 'S') {
          const WCHAR *w = va_arg(ap, const WCHAR *);
          body = w ? NarrowFromWide(w, conv.precision) : "(null)";
        } else {
          const char *s = va_arg(ap, const char *);
          body = s ? s : "(null)";
        }
        if (conv.precision >= 0 && body.size() > static_cast<size_t>(conv.precision))
          body.resize(static_cast<size_t>(conv.precision));
        Conversion s = conv;
        s.zero = false;
        Pad(&result, s, "", body);
        break;
      }
      case '\0':
        // A lone '%' at the end is copied as written.
        result.append(start, p);
        // Steps back onto the last character so that the loop's own ++p lands on the terminator
        // instead of passing it.
        --p;
        break;
      default:
        // An unknown conversion prints just its letter and takes no argument, so "%5q" gives "q".
        result.push_back(*p);
        break;
    }
  }
  va_end(ap);
  // Leaves one byte for the terminator. The buffer's size is not known here, so the caller must
  // provide room for the longest result.
  size_t n = result.size() < kMaxOutput - 1 ? result.size() : kMaxOutput - 1;
  memcpy(out, result.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

int wsprintfA(LPSTR out, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfA(out, fmt, ap);
  va_end(ap);
  return n;
}

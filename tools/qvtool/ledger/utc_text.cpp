/*
 * Splits the seconds into UTC fields, then formats them; a result too long for the 64-byte buffer
 * comes back empty.
 */
#include "utc_text.h"

#include <ctime>

std::string UtcText(int64_t seconds, const char *format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  char text[64];
  if (std::strftime(text, sizeof text, format, &utc) == 0) return std::string();
  return text;
}

/*
 * Completes a ledger connection with a password kept in a file, or refuses with a message. The
 * --ledger argument is checked first, even when no password file is named. After that the file
 * must pass the privacy check before it is read, and its first line is appended to the connection
 * in braces. The connection is changed only in that last step, so a refusal leaves it as it came.
 */
#include "ledger_secret.h"

#include <cstdlib>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "connection_text.h"
#include "os_files.h"

namespace {

constexpr size_t kPasswordFileLimit = 4096;

// Both spellings of the key count, as either would clash with the PWD added later.
bool HasPassword(const std::string &connection) {
  std::string value;
  return ConnectionValue(connection, "PWD", &value) || ConnectionValue(connection, "Password", &value);
}

// As libpq takes ~/.pgpass: a plain file, no access for group or others;
// and this account's own.
bool CheckedPrivate(const std::string &path, std::string *error) {
#ifdef _WIN32
  (void)path;
  (void)error;
  return true;  // who reads it is the folder's access list's to say
#else
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  // Room enough: the mask leaves at most four octal digits, such as "0640". That mode is refused
  // below, since 0640 & 077 is 040; 0600 and 0400 leave 0 and pass.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  if (!S_ISREG(st.st_mode)) {
    *error = path + ": the password file is not a plain file";
  } else if (st.st_uid != ::geteuid()) {
    *error = path + ": the password file belongs to another user";
  } else if ((st.st_mode & 077) != 0) {
    *error = path + ": the password file can be read by others (mode " + mode + "): chmod 600 it";
  } else {
    return true;
  }
  return false;
#endif
}

}  // namespace

bool ApplyLedgerSecret(const CommandLine &cl, std::string *connection, std::string *error) {
  if (cl.Has("--ledger") && HasPassword(cl.Value("--ledger"))) {
    *error = UsageMistake(cl, std::string("--ledger: a password in an argument can be read by every user of this "
                                          "machine (ps); put it in QVTOOL_LEDGER, a DSN, or the file ") +
                                  kPasswordFileVariable + " names (readable by you alone)");
    return false;
  }
  const char *file = std::getenv(kPasswordFileVariable);
  // An unset or empty variable means no password file is wanted, which is success.
  if (file == nullptr || *file == '\0' || connection->empty()) return true;
  if (HasPassword(*connection)) {
    *error = std::string(kPasswordFileVariable) + ": the connection gives a password already";
    return false;
  }
  if (!CheckedPrivate(file, error)) return false;
  std::string text;
  uint64_t size = 0;
  switch (ReadFileCapped(file, kPasswordFileLimit, false, &text, &size, error)) {
    case ReadResult::Missing:
      *error = std::string(file) + ": no such password file";
      return false;
    case ReadResult::TooLarge:
      *error = std::string(file) + ": the password file holds more than one line of " +
               std::to_string(kPasswordFileLimit) + " bytes";
      return false;
    case ReadResult::Failed:
      return false;
    case ReadResult::Ok:
      break;
  }
  // Cuts at either line ending, so "abc\r\n" gives "abc"; without one the whole text is taken.
  const std::string password = text.substr(0, text.find_first_of("\r\n"));
  if (password.empty()) {
    *error = std::string(file) + ": the password file's first line is empty";
    return false;
  }
  // Braced, so that ';' and '=' are the password's own; '}' doubled.
  std::string braced = "{";
  // The password a}b;c becomes {a}}b;c}, so "DSN=line" ends up as "DSN=line;PWD={a}}b;c}".
  for (char c : password) {
    if (c == '}') braced += '}';
    braced += c;
  }
  const bool ends = !connection->empty() && connection->back() == ';';
  *connection += std::string(ends ? "" : ";") + "PWD=" + braced + "}";
  return true;
}

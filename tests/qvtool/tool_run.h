// Running qvtool (and qvBurn) end to end for the tests: the Linux builds,
// or with QV_TEST_WIN_BUILD set the Windows builds under scripts/wine-run.sh,
// in a fresh work folder per test, on a world of simulated boards.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct Outcome {
  int status = -1;  // the exit status; -1 when ended by a signal
  std::string out;
  std::string err;
};

std::string ReadText(const std::filesystem::path &path);
void WriteText(const std::filesystem::path &path, const std::string &text);

// The programs run, and the launcher (empty for the Linux builds).
struct Programs {
  std::string launcher, tool, burn;
};
const Programs &Under();

// A fresh work folder named after the running test.
std::filesystem::path Work();

// Starts program in work on world with standard output and error in
// TAG.out and TAG.err (and QV_UI_SCRIPT = script when given); Finish waits.
pid_t Start(const std::filesystem::path &work, const std::filesystem::path &world, const std::string &program,
            const std::vector<std::string> &args, const std::string &tag,
            const std::filesystem::path &script = std::filesystem::path());
Outcome Finish(pid_t pid, const std::filesystem::path &work, const std::string &tag);
// In a forked child: into work, standard output and error to TAG.out and
// TAG.err there (_exit(126) when that cannot be).
void RedirectInto(const std::filesystem::path &work, const std::string &tag);
// In a forked child with its output set up: runs program. Never returns.
[[noreturn]] void Exec(const std::filesystem::path &work, const std::filesystem::path &world,
                       const std::string &program, const std::vector<std::string> &args);

// World text for a board whose every data word fails nine times before it is
// kept: a write of about a second that ends well, its signature last.
std::string SlowWrite();

Outcome Tool(const std::filesystem::path &work, const std::filesystem::path &world,
             const std::vector<std::string> &args);

// A world of `boards` boards named "USB 6250 Video", EEPROM eeprom<i>.bin,
// with extra text for every board's table (faults and the like).
std::filesystem::path World(const std::filesystem::path &work, int boards = 1, unsigned size = 256,
                            const std::string &extra = "", const std::string &name = "world.toml");

int Count(const std::string &text, const std::string &what);

// The device path of a simulated hub's port, as a world names it.
std::string PortPath(int port);

// text's lines, without their line ends (a last line without one too).
std::vector<std::string> Lines(const std::string &text);

constexpr char kDataWrite[] = "set 0x1008 ";

// eeprom template --chip CHIP --config CONFIG -o OUT, on a world of no board.
Outcome Template(const std::filesystem::path &work, const std::string &out, const char *chip = "12",
                 const char *config = "10");

// The QV6250 template as t.toml and, without its product string (used 106:
// an image of 32 words that fits a 128-byte part), as small.toml.
void WriteSmallTemplate(const std::filesystem::path &work);

// Under Wine, the process of the Windows qvtool that Exec started in work: not
// a child of the launcher, so found by the state folder Exec gave it (no
// other test's or build's process is taken). 0 when there is none.
pid_t WindowsProgramIn(const std::filesystem::path &work);

// Waits (up to 20 s) until the trace in work shows a data word written, then
// kills the program started as pid with SIGKILL: under Wine the Windows
// program itself, the one started in work (no other test's or build's).
// Returns how it ended: status -1 when the kill came first.
Outcome KillWhenWriting(pid_t pid, const std::filesystem::path &work, const std::string &tag);

// Every file and folder below dir, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path &dir);

// What an -o run must leave: each named file (relative to the work folder)
// holding exactly its text.
struct OutputFile {
  std::string name, text;
};

// Runs qvtool with args (whose -o names the files) three ways: the files new,
// the files there before with other text, and a folder in each one's place.
// The first two must end with status 0 and the files exactly as expected;
// the third must fail and leave the folders as they were. Each time the work
// folder gains nothing else: no side file is left behind.
void ExpectOnlyTheOutputFiles(const std::filesystem::path &work, const std::filesystem::path &world,
                              const std::vector<std::string> &args, const std::vector<OutputFile> &files);

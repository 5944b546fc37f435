// qvtool end to end: the program against simulated boards described by world
// files, checked by its exit status, its output, the EEPROM files and the
// driver trace; qvBurn run headless gives the bytes the dialog writes.
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

struct TemplateCase {
  const char *chip;  // as the driver reports it, and as --chip takes it (hex)
  int chipId;
  const char *config;
  unsigned configValue;
};

TEST(QvtoolE2e, TemplateEqualsWhatQvBurnWritesOnABlankPart) {
  static const TemplateCase kCases[] = {
      {"12", 18, "10", 0x10}, {"11", 17, "0", 0x00}, {"13", 19, "18", 0x18}, {"14", 20, "50", 0x50}};
  for (const TemplateCase &c : kCases) {
    const fs::path work = Work() / c.chip;
    fs::create_directories(work);
    WriteText(work / "world.toml", "[[device]]\nname = \"USB 6250 Video\"\nchip_id = " + std::to_string(c.chipId) +
                                       "\nchip_config = " + std::to_string(c.configValue) +
                                       "\n[device.eeprom]\nsize = 256\nfile = \"burn.bin\"\n");
    WriteText(work / "script", "click 1126\nclick 1127\n");
    const Outcome burn = Finish(Start(work, work / "world.toml", Under().burn, {}, "burn", work / "script"), work, "burn");
    ASSERT_EQ(0, burn.status) << burn.err;
    ASSERT_NE(std::string::npos, burn.out.find("EPROM was programmed successfully")) << burn.out;
    const Outcome tool = Template(work, "tool.bin", c.chip, c.config);
    ASSERT_EQ(0, tool.status) << tool.err;
    EXPECT_EQ(ReadText(work / "burn.bin"), ReadText(work / "tool.bin")) << "chip " << c.chip;
  }
}

TEST(QvtoolE2e, WriteTwiceWritesNoDataWordTheSecondTimeThenVerify) {
  const fs::path work = Work();
  const fs::path world = World(work);
  ASSERT_EQ(0, Template(work, "t.toml").status);
  Outcome first = Tool(work, world, {"eeprom", "write", "t.toml"});
  ASSERT_EQ(0, first.status) << first.err << first.out;
  const std::string trace1 = ReadText(work / "trace.log");
  EXPECT_EQ(64, Count(trace1, kDataWrite));
  // The folder is made before any board is touched; a blank part puts nothing in it.
  EXPECT_TRUE(fs::is_empty(work / "qvtool-backups")) << "a blank part is not backed up";

  Outcome second = Tool(work, world, {"eeprom", "write", "t.toml"});
  ASSERT_EQ(0, second.status) << second.err;
  const std::string trace2 = ReadText(work / "trace.log").substr(trace1.size());
  EXPECT_EQ(0, Count(trace2, kDataWrite)) << trace2;
  EXPECT_NE(std::string::npos, second.out.find("0 words written")) << second.out;
  ASSERT_TRUE(fs::exists(work / "qvtool-backups"));
  const auto backup = *fs::directory_iterator(work / "qvtool-backups");
  EXPECT_EQ(ReadText(work / "eeprom0.bin"), ReadText(backup.path()));

  EXPECT_EQ(0, Tool(work, world, {"eeprom", "verify", "t.toml"}).status);
  std::string part = ReadText(work / "eeprom0.bin");
  part[53] = 0x7f;  // Brightness
  WriteText(work / "eeprom0.bin", part);
  const Outcome differs = Tool(work, world, {"eeprom", "verify", "t.toml"});
  EXPECT_EQ(1, differs.status);
  EXPECT_NE(std::string::npos, differs.out.find("byte 53 (0x35), Brightness")) << differs.out;
}

TEST(QvtoolE2e, SerialNumberGivesTheBytesOfTheDialogAfterTyping) {
  const fs::path work = Work();
  WriteText(work / "burn.toml", "[[device]]\nname = \"USB 6250 Video\"\n[device.eeprom]\nfile = \"burn.bin\"\n");
  WriteText(work / "script", "type 1090 SN-0042\nclick 1126\nclick 1127\n");
  const Outcome burn = Finish(Start(work, work / "burn.toml", Under().burn, {}, "burn", work / "script"), work, "burn");
  ASSERT_EQ(0, burn.status) << burn.err;
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path world = World(work);
  WriteText(work / "counter.txt", "42\n");
  const Outcome tool = Tool(work, world, {"eeprom", "write", "t.bin", "--serial", "SN-{n:04}", "--counter", "counter.txt"});
  ASSERT_EQ(0, tool.status) << tool.err;
  EXPECT_EQ(ReadText(work / "burn.bin"), ReadText(work / "eeprom0.bin"));
  EXPECT_EQ("43\n", ReadText(work / "counter.txt"));
}

TEST(QvtoolE2e, AllBoardsGetSerialsInOrder) {
  const fs::path work = Work();
  const fs::path world = World(work, 3);
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const Outcome run = Tool(work, world, {"--json", "eeprom", "write", "t.bin", "--all", "--serial", "B{n:03}", "--log",
                                     "log.csv"});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ(3, Count(run.out, "{\"ok\":true"));
  EXPECT_EQ("4\n", ReadText(work / "qvtool-serial.txt"));
  const std::string log = ReadText(work / "log.csv");
  EXPECT_EQ(3, Count(log, ",ok,"));
  // Lines come as boards finish; each names its board's path, and the n-th
  // board in list order has the n-th number.
  for (int i = 0; i < 3; ++i) {
    const std::string serial = "B00" + std::to_string(i + 1);
    const size_t at = run.out.find("\"serial\":\"" + serial + "\"");
    ASSERT_NE(std::string::npos, at) << run.out;
    const size_t begin = run.out.rfind('\n', at) + 1;  // npos + 1 is 0: the first line
    const std::string line = run.out.substr(begin, run.out.find('\n', at) - begin);
    EXPECT_NE(std::string::npos, line.find("qvsim&0&" + std::to_string(i + 1) + "#")) << line;
    std::string utf16;
    for (char c : serial) utf16 += std::string(1, c) + '\0';
    EXPECT_NE(std::string::npos, ReadText(work / ("eeprom" + std::to_string(i) + ".bin")).find(utf16)) << i;
    EXPECT_NE(std::string::npos, log.find("," + serial + ",ok,")) << log;
  }
}

TEST(QvtoolE2e, AWordThatFailsTenTimesFailsTheBoardAndUsesNoNumber) {
  const fs::path work = Work();
  const fs::path world = World(work, 1, 256,
                               "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\nsub_address = 0x10\n"
                               "times = 10\nresult = 0x80004005\n");
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const Outcome run = Tool(work, world, {"eeprom", "write", "t.bin", "--serial", "{n}", "--log", "log.csv"});
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.out.find("failed: Error while writing EPROM")) << run.out;
  // Recorded before the write, given back after it: the part was not left
  // signed (its signature goes last), so number 1 is the next board's.
  EXPECT_EQ("1\n", ReadText(work / "qvtool-serial.txt"));
  EXPECT_NE(std::string::npos, ReadText(work / "log.csv").find(",1,failed: Error while writing EPROM,"));
  // One descriptor for the read before the write, one for the size check
  // (a blank part: every pair is read), ten for the attempts.
  EXPECT_EQ(12, Count(ReadText(work / "trace.log"), "set 0x1007 0410a001"));
}

TEST(QvtoolE2e, A128BytePart) {
  const fs::path work = Work();
  const fs::path world = World(work, 1, 128);
  // Without the product string the image fits the small part.
  WriteSmallTemplate(work);
  const Outcome run = Tool(work, world, {"eeprom", "write", "small.toml", "--serial", "S{n}"});
  ASSERT_EQ(0, run.status) << run.out << run.err;
  EXPECT_EQ(128u, ReadText(work / "eeprom0.bin").size());
  ASSERT_EQ(0, Tool(work, world, {"eeprom", "read", "-o", "back.bin"}).status);
  EXPECT_EQ(ReadText(work / "eeprom0.bin"), ReadText(work / "back.bin"));
  // -o -: the part's bytes on standard output, and nothing else there.
  const Outcome raw = Tool(work, world, {"eeprom", "read", "-o", "-"});
  EXPECT_EQ(0, raw.status);
  EXPECT_EQ(ReadText(work / "eeprom0.bin"), raw.out);
  EXPECT_EQ(0, Tool(work, world, {"eeprom", "verify", "back.bin"}).status);
  // The full template does not fit: the part holds an image, which is kept
  // whole; nothing is written.
  const Outcome big = Tool(work, world, {"eeprom", "write", "t.toml", "--no-backup"});
  EXPECT_EQ(1, big.status);
  EXPECT_NE(std::string::npos, big.out.find("Image does not fit this 128-byte EPROM; nothing was written"))
      << big.out;
  EXPECT_EQ(ReadText(work / "back.bin"), ReadText(work / "eeprom0.bin"));
}

TEST(QvtoolE2e, MalformedDecodedFileAndUsageErrorsAreStatus2) {
  const fs::path work = Work();
  const fs::path world = World(work);
  WriteText(work / "bad.toml", "Signature = 0x95677a3c\n\n[\"Driver Defaults\"]\nHue = \"red\"\n");
  Outcome run = Tool(work, world, {"image", "check", "bad.toml"});
  EXPECT_EQ(2, run.status);
  EXPECT_NE(std::string::npos, run.err.find("bad.toml:4: \"Hue\"")) << run.err;
  run = Tool(work, world, {"eeprom", "write", "bad.toml"});
  EXPECT_EQ(2, run.status);
  WriteText(work / "short.bin", "abc");
  EXPECT_EQ(2, Tool(work, world, {"image", "decode", "short.bin"}).status);
  EXPECT_EQ(2, Tool(work, world, {"prop", "get", "zz"}).status);
  EXPECT_EQ(2, Tool(work, world, {"eeprom", "template", "--chip", "18"}).status);  // 0x18: no such chip
  EXPECT_EQ(2, Tool(work, world, {"eeprom", "frobnicate"}).status);
  EXPECT_EQ(2, Tool(work, world, {"image", "check", "missing.bin"}).status);
}

struct LineCase {
  std::vector<std::string> args;
  int status;
  std::string out;              // the whole standard output, or
  std::vector<std::string> in;  // texts it holds
  std::string err;              // the whole standard error
};

// Help and the version on standard output with status 0; a usage mistake as
// one line on standard error naming what is wrong and where the help is
// (and the JSON line with --json), status 2; options anywhere.
TEST(QvtoolE2e, HelpVersionAndUsageMistakes) {
  const fs::path work = Work();
  const fs::path world = World(work, 0);
  ASSERT_EQ(0, Template(work, "a.bin").status);
  const LineCase kCases[] = {
      {{"--version"}, 0, std::string("qvtool ") + QVTOOL_VERSION + "\n", {}, ""},
      {{"--help"}, 0, "", {"Usage: qvtool [OPTIONS] COMMAND", "eeprom template --chip N [--config W]"}, ""},
      {{"eeprom", "write", "--help"}, 0, "", {"Usage: qvtool eeprom write [OPTIONS] FILE", "--serial PATTERN"}, ""},
      {{"list", "--help"}, 0, "", {"Usage: qvtool list"}, ""},
      {{"eeprom", "write", "a.bin", "--serial"}, 2, "", {},
       "qvtool: eeprom write: --serial needs a value; see 'qvtool eeprom write --help'\n"},
      {{"--json", "image", "diff", "a.bin"}, 2,
       "{\"ok\":false,\"error\":\"image diff: B is missing; see 'qvtool image diff --help'\"}\n", {},
       "qvtool: image diff: B is missing; see 'qvtool image diff --help'\n"},
      {{"prop", "get", "zz"}, 2, "", {}, "qvtool: prop get: ID: not a hexadecimal number: zz; see 'qvtool prop get --help'\n"},
      {{"image", "--json", "check", "a.bin"}, 0, "{\"ok\":true,\"file\":\"a.bin\"}\n", {}, ""},
      {{"image", "encode", "a.bin", "--device", "USB", "-o", "-"}, 0, ReadText(work / "a.bin"), {}, ""},
  };
  for (const LineCase &c : kCases) {
    std::string what;
    for (const std::string &a : c.args) what += a + " ";
    const Outcome run = Tool(work, world, c.args);
    EXPECT_EQ(c.status, run.status) << what << run.err;
    if (c.in.empty()) {
      EXPECT_EQ(c.out, run.out) << what;
    }
    for (const std::string &text : c.in) EXPECT_NE(std::string::npos, run.out.find(text)) << what << "\n" << run.out;
    std::string err = run.err;
    if (!Under().launcher.empty()) {
      // Known difference: qvtool.exe's standard error is in text mode, where
      // msvcrt ends a line with CRLF (standard output is binary).
      for (size_t at = err.find("\r\n"); at != std::string::npos; at = err.find("\r\n", at)) err.erase(at, 1);
    }
    EXPECT_EQ(c.err, err) << what;
  }
}

TEST(QvtoolE2e, NoDeviceIsStatus3) {
  const fs::path work = Work();
  const fs::path empty = World(work, 0);
  ASSERT_EQ(0, Template(work, "t.bin").status);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"list"}, {"eeprom", "read"}, {"eeprom", "write", "t.bin"}, {"gpio", "read"}}) {
    const Outcome run = Tool(work, empty, args);
    EXPECT_EQ(3, run.status) << args[0];
  }
  const fs::path one = World(work, 1, 256, "", "one.toml");
  EXPECT_EQ(3, Tool(work, one, {"--device", "USB 6150", "eeprom", "read"}).status);
}

TEST(QvtoolE2e, ImageDiffAndCheck) {
  const fs::path work = Work();
  const fs::path world = World(work, 0);
  ASSERT_EQ(0, Template(work, "a.bin").status);
  ASSERT_EQ(0, Tool(work, world, {"image", "decode", "a.bin", "-o", "b.toml"}).status);
  EXPECT_EQ(0, Tool(work, world, {"image", "diff", "a.bin", "b.toml"}).status);
  std::string text = ReadText(work / "b.toml");
  text.replace(text.find("Gamma = 0x20"), 12, "Gamma = 0x40");
  WriteText(work / "b.toml", text);
  const Outcome diff = Tool(work, world, {"image", "diff", "a.bin", "b.toml"});
  EXPECT_EQ(1, diff.status);
  EXPECT_EQ("Driver Defaults / Gamma: 0x20 -> 0x40\n", diff.out);
  const Outcome check = Tool(work, world, {"image", "check", "b.toml"});
  EXPECT_EQ(1, check.status);
  EXPECT_EQ("b.toml: 0x00 <= Gamma <= 0x3f\n", check.out);
}

// Runs the tool with standard output and error on one terminal; all it
// wrote there.
Outcome ToolOnTerminal(const fs::path &work, const fs::path &world, const std::vector<std::string> &args,
                       unsigned short rows = 24, unsigned short cols = 80) {
  int master = -1, slave = -1;
  Outcome r;
  winsize size = {};
  size.ws_row = rows;
  size.ws_col = cols;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (chdir(work.c_str()) != 0) _exit(126);
    dup2(slave, 1);
    dup2(slave, 2);
    close(slave);
    Exec(work, world, Under().tool, args);
  }
  close(slave);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the last writer has gone
    r.out.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Terminal output without its escape sequences and blanks.
std::string Squeezed(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
      continue;
    }
    if (text[i] != ' ' && text[i] != '\r' && text[i] != '\n') out += text[i];
  }
  return out;
}

// Whether `lines` appear in `trace` in this order (others may come between).
bool InOrder(const std::string &trace, const std::vector<std::string> &lines) {
  size_t at = 0;
  for (const std::string &line : lines) {
    at = trace.find(line + "\n", at);
    if (at == std::string::npos || (at > 0 && trace[at - 1] != '\n')) return false;
    at += line.size();
  }
  return true;
}

struct DeviceCommandCase {
  std::vector<std::string> args;
  int status;
  const char *out;                 // the whole standard output
  std::vector<std::string> trace;  // driver calls of this run, in order
};

// The demo's property, I2C and GPIO access by number: the driver calls the
// dialog makes for the same fields, and the result lines.
TEST(QvtoolE2e, DeviceCommandsMakeTheDemosCalls) {
  const fs::path work = Work();
  const fs::path world = World(work, 1, 256,
                               "[[device.i2c]]\naddress = 0x88\nformat = 0x040402\n"
                               "[[device.i2c]]\naddress = 0x42\nformat = 0x050201\n"
                               "[[device.i2c]]\naddress = 0x50\nready = false\n");
  const DeviceCommandCase kCases[] = {
      // Device 0x88 with an index: the 24-bit two-part descriptor (bits 16-23
      // in byte 1, 8-15 in byte 3, 0-7 in byte 0), whatever the widths.
      {{"i2c", "write", "88", "cafe", "--reg", "000210"}, 0, "ok\n",
       {"set 0x100b 88000000 -> 0x00000000", "set 0x1007 10008802 -> 0x00000000",
        "set 0x1008 feca0000000000000000000000000000 -> 0x00000000"}},
      {{"--json", "i2c", "read", "0x88", "--reg", "123456"}, 0,
       "{\"ok\":true,\"address\":\"0x88\",\"value\":\"0x0\"}\n", {"set 0x1007 56128834 -> 0x00000000"}},
      // Without an index 0x88 is like any other device: its read width, 4.
      {{"i2c", "read", "88"}, 0, "0x0\n", {"set 0x1007 04008800 -> 0x00000000"}},
      // Write width 5: the leading byte (--reg, else 0) in the sub-address place.
      {{"i2c", "write", "42", "12345678"}, 0, "ok\n",
       {"set 0x1007 05004201 -> 0x00000000", "set 0x1008 7856341200 -> 0x00000000"}},
      {{"i2c", "write", "42", "12345678", "--reg", "7"}, 0, "ok\n", {"set 0x1007 05074201 -> 0x00000000"}},
      {{"i2c", "read", "42", "--reg", "3"}, 0, "0x0\n", {"set 0x1007 02034201 -> 0x00000000"}},
      {{"i2c", "read", "50"}, 1, "", {"set 0x100b 50000000 -> 0x00000000"}},
      {{"--json", "i2c", "read", "52"}, 1, "{\"ok\":false,\"error\":\"I2C device 0x52 not found: 0x8007048f\"}\n",
       {}},
      {{"i2c", "read", "8 8"}, 2, "", {}},
      {{"--json", "prop", "get", "101c"}, 0, "{\"ok\":true,\"id\":\"0x101c\",\"value\":\"0x12\"}\n",
       {"get 0x101c -> 0x00000000 12000000"}},
      {{"prop", "set", "1005", "1080000"}, 0, "ok\n", {"set 0x1005 00000801 -> 0x00000000"}},
      {{"--json", "prop", "get", "1777"}, 1,
       "{\"ok\":false,\"error\":\"get 0x1777 failed: 0x80070057\"}\n", {}},
      {{"gpio", "write", "5", "--mask", "1"}, 0, "ok\n", {}},
      {{"--json", "gpio", "read"}, 0, "{\"ok\":true,\"value\":\"0x0\"}\n", {}},
      {{"--json", "list"}, 0,
       "{\"ok\":true,\"name\":\"USB 6250 Video\",\"path\":\"\\\\\\\\?\\\\usb#vid_0000&pid_6250#qvsim&0&1#"
       "{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\\\global\",\"chip\":\"0x12\",\"config\":\"0x10\",\"eeprom\":"
       "\"unsigned\"}\n",
       {}},
  };
  size_t seen = 0;
  for (const DeviceCommandCase &c : kCases) {
    std::string what;
    for (const std::string &a : c.args) what += a + " ";
    const Outcome run = Tool(work, world, c.args);
    const std::string trace = fs::exists(work / "trace.log") ? ReadText(work / "trace.log") : "";
    const std::string mine = trace.substr(std::min(seen, trace.size()));
    seen = trace.size();
    EXPECT_EQ(c.status, run.status) << what << run.err;
    EXPECT_EQ(c.out, run.out) << what;
    EXPECT_TRUE(InOrder(mine, c.trace)) << what << "\n" << mine;
    if (c.status == 2) {
      EXPECT_EQ("", mine) << what << "makes no driver call";
    }
  }
}

// list with --device shows the named boards' own figures, and says so when
// no name matches.
TEST(QvtoolE2e, ListByDeviceName) {
  const fs::path work = Work();
  WriteText(work / "world.toml",
            "[[device]]\nname = \"USB 6150 Video\"\nchip_id = 17\nchip_config = 0\n"
            "[[device]]\nname = \"USB 6250 Video\"\nchip_id = 18\nchip_config = 0x10\n");
  Outcome run = Tool(work, work / "world.toml", {"--device", "USB 6250", "list"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("USB 6250 Video: chip 0x12, config 0x10, EEPROM absent, at "
            "\\\\?\\usb#vid_0000&pid_6250#qvsim&0&2#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global\n",
            run.out);
  run = Tool(work, work / "world.toml", {"--json", "--device", "USB 6270", "list"});
  EXPECT_EQ(3, run.status);
  EXPECT_EQ("{\"ok\":false,\"error\":\"no device named \\\"USB 6270\\\"\"}\n", run.out);
}

// On a terminal a write shows which words it is at; with --all every board's
// state on one line (r reading, w writing from that word). The line is drawn
// at most ten times a second, whatever the boards report (a slow console
// must not set their pace), and cleared before each result; piped (every
// other test), only the results are printed.
TEST(QvtoolE2e, ProgressOnATerminalPerBoardAndWordRange) {
  const fs::path work = Work();
  const fs::path world = World(work, 2);
  ASSERT_EQ(0, Template(work, "t.bin").status);
  auto started = std::chrono::steady_clock::now();
  const Outcome one = ToolOnTerminal(
      work, world,
      {"--device", "\\\\?\\usb#vid_0000&pid_6250#qvsim&0&2#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", "eeprom",
       "write", "t.bin", "--full"});
  const double oneSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(0, one.status) << one.out;
  started = std::chrono::steady_clock::now();
  const Outcome run = ToolOnTerminal(work, world, {"eeprom", "write", "t.bin", "--all", "--full"});
  const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(0, run.status) << run.out;
  // The first state is drawn at once; what follows within a tenth of a
  // second is not.
  static const char *const kLone[] = {"USB 6250 Video: reading words 0-7"};
  static const char *const kGang[] = {"done 0/2  "};
  if (Under().launcher.empty()) {
    for (const char *shown : kLone) {
      EXPECT_NE(std::string::npos, one.out.find(std::string("\r") + shown)) << shown << "\n" << one.out;
    }
    for (const char *shown : kGang) EXPECT_NE(std::string::npos, run.out.find(shown)) << shown << "\n" << run.out;
    EXPECT_LE(Count(one.out, "\rUSB 6250 Video: "), 2 + static_cast<int>(oneSeconds * 10)) << one.out;
    EXPECT_LE(Count(run.out, "\rdone "), 2 + static_cast<int>(runSeconds * 10)) << run.out;
    // Each result starts a clean line: the progress is overwritten first.
    EXPECT_EQ(1, Count(one.out, std::string(79, ' ') + "\rUSB 6250 Video: ok")) << one.out;
    EXPECT_EQ(2, Count(run.out, std::string(79, ' ') + "\rUSB 6250 Video: ok")) << run.out;
    // No progress line is longer than the 79 columns that keep it on one row.
    for (size_t at = run.out.find("\rdone"); at != std::string::npos; at = run.out.find("\rdone", at + 1)) {
      EXPECT_LE(run.out.find('\r', at + 1) - at - 1, 79u);
    }
  } else {
    // Known difference: Wine's console draws what the program writes with its
    // own cursor moves (blanks become moves), so only the texts are compared.
    const std::string seenOne = Squeezed(one.out);
    const std::string seen = Squeezed(run.out);
    for (const char *shown : kLone) EXPECT_NE(std::string::npos, seenOne.find(Squeezed(shown))) << shown;
    for (const char *shown : kGang) EXPECT_NE(std::string::npos, seen.find(Squeezed(shown))) << shown;
    EXPECT_EQ(2, Count(seen, Squeezed("USB 6250 Video: ok"))) << run.out;
  }

  const Outcome piped = Tool(work, world, {"eeprom", "write", "t.bin", "--all"});
  ASSERT_EQ(0, piped.status);
  EXPECT_EQ(std::string::npos, piped.out.find('\r'));
  EXPECT_EQ(std::string::npos, piped.err.find('\r'));
}

TEST(QvtoolE2e, TwoProcessesSharingACounterNeverShareANumber) {
  const fs::path work = Work();
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const fs::path a = World(work, 1, 256, "", "a.toml");
  const fs::path sub = work / "b";
  fs::create_directories(sub);
  const fs::path b = World(sub, 1, 256, "", "b.toml");
  constexpr int kRounds = 4;
  std::vector<pid_t> pids;
  for (int station = 0; station < 2; ++station) {
    const pid_t pid = fork();
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kRounds; ++i) {
        // A new board each round: a part already holding a serial given out
        // here would keep it.
        fs::remove((station == 0 ? work : sub) / "eeprom0.bin");
        const std::string tag = "s" + std::to_string(station) + "-" + std::to_string(i);
        const Outcome r = Finish(Start(work, station == 0 ? a : b, Under().tool,
                                   {"eeprom", "write", "t.bin", "--no-backup", "--serial", "{n}", "--counter",
                                    (work / "shared.txt").string(), "--log", "log" + std::to_string(station) + ".csv"},
                                   tag),
                             work, tag);
        if (r.status != 0) ++failures;
      }
      _exit(failures);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::multiset<std::string> serials;
  for (const char *log : {"log0.csv", "log1.csv"}) {
    std::istringstream in(ReadText(work / log));
    std::string line;
    while (std::getline(in, line)) {
      const size_t first = line.find(',');
      const size_t second = line.find(',', first + 1);
      const size_t third = line.find(',', second + 1);
      if (line.compare(third, 4, ",ok,") == 0) serials.insert(line.substr(second + 1, third - second - 1));
    }
  }
  EXPECT_EQ(2u * kRounds, serials.size());
  EXPECT_EQ(2u * kRounds, std::set<std::string>(serials.begin(), serials.end()).size());
  EXPECT_EQ(std::to_string(2 * kRounds + 1) + "\n", ReadText(work / "shared.txt"));
}

}  // namespace

// What a terminal of rows x cols shows after `text`: a small emulator of the
// sequences the station uses (CR, LF, ESC[nA, ESC[nB, ESC[K, ESC[J). False
// when the text ever writes past the last column or makes the screen scroll.
bool ShownOnTerminal(const std::string &text, size_t rows, size_t cols, std::vector<std::string> *screen,
                     std::string *why) {
  screen->assign(rows, std::string());
  size_t row = 0, col = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      col = 0;
    } else if (c == '\n') {
      if (++row >= rows) {
        *why = "scrolled at byte " + std::to_string(i);
        return false;
      }
    } else if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2, n = 0;
      for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])); ++end) n = n * 10 + (text[end] - '0');
      if (end >= text.size()) break;
      const char op = text[end];
      if (op == 'A') row = n > row ? 0 : row - n;
      if (op == 'B') row = std::min(rows - 1, row + n);
      if (op == 'K') (*screen)[row].resize(std::min(col, (*screen)[row].size()));
      if (op == 'J') {
        (*screen)[row].resize(std::min(col, (*screen)[row].size()));
        for (size_t r = row + 1; r < rows; ++r) (*screen)[r].clear();
      }
      i = end;
    } else {
      if (col >= cols - 1) {
        *why = "past the last column at byte " + std::to_string(i);
        return false;
      }
      std::string &line = (*screen)[row];
      if (line.size() < col + 1) line.resize(col + 1, ' ');
      line[col++] = c;
    }
  }
  return true;
}

// The station on a small terminal: the counts at the top and a line per
// port, drawn again in place; the frame never scrolls the terminal or wraps
// a line, and the ports that do not fit are counted.
TEST(QvtoolE2e, StationOnATerminalFitsIt) {
  const fs::path work = Work();
  const fs::path world = World(work, 12);
  ASSERT_EQ(0, Template(work, "t.bin").status);
  const Outcome run =
      ToolOnTerminal(work, world, {"station", "t.bin", "--no-backup", "--count", "12", "--station", "S"}, 8, 40);
  ASSERT_EQ(0, run.status) << run.out;
  const std::string last = "station S: done 12, failed 0, in hand 0";
  if (!Under().launcher.empty()) {
    // Wine's console draws with its own cursor moves: only the text.
    EXPECT_NE(std::string::npos, Squeezed(run.out).find(Squeezed(last))) << run.out;
    return;
  }
  std::vector<std::string> screen;
  std::string why;
  ASSERT_TRUE(ShownOnTerminal(run.out, 8, 40, &screen, &why)) << why << "\n" << run.out;
  EXPECT_EQ(last, screen[0]);
  for (int port = 1; port <= 5; ++port)
    EXPECT_EQ(0u, screen[port].find("  " + std::to_string(port) + " done    USB 6250 Video  ")) << screen[port];
  EXPECT_EQ("... and 7 more ports", screen[6]);
  EXPECT_EQ("", screen[7]);  // the cursor's line
}

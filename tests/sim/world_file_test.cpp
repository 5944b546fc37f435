// Reading world files: every key into the model, every fault into one exact
// message, and the process-wide world loaded on first use.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "sim_temp_dir.h"
#include "sim_world.h"

namespace qvsim {
namespace {

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: it would match after each
// insertion and the loop would not end. With "$DIR" and the test's folder, "$DIR/short.bin"
// becomes the full path of short.bin.
std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The loaded world is process-wide, so it would outlive the test that loaded it. TearDown runs
// before the fixture's members are destroyed: the world is reset while the folder holding its
// trace and EEPROM files still exists.
class WorldFile : public testing::Test {
 protected:
  void TearDown() override { ResetWorld(); }
  SimTempDir dir_;
};

// One world text sets the keys to values unlike the defaults, and the checks then follow its
// order: trace, registry, first device with its parts, and last a second device with nothing set.
TEST_F(WorldFile, ReadsEveryKey) {
  // Has to exist before the load, which reads the part's bytes into eeprom.content. Its 128 bytes
  // match the size key in the text below.
  dir_.WriteBytes("part.bin", std::vector<uint8_t>(128, 0x5A));
  // A raw literal hands both backslashes of each pair to the TOML parser, which reads a pair in a
  // quoted key as one. The path check below, an ordinary literal, therefore expects single
  // backslashes.
  const char *kWorld = R"(trace = "trace.log"

[registry."System\\CurrentControlSet\\Services\\USB6200\\TwainDS"]
DSName = "USB 6250 Video"
Raw = [0x41, 0, 255]
Word = 0x12345678

[[device]]
name = "USB 6250 Video"
bind = false
custom_property = false
chip_id = 0x13
chip_config = 0x58
unplug_after = 40

[device.eeprom]
size = 128
file = "part.bin"
ready = false

[[device.i2c]]
address = 0x88
format = 0x010201
ready = false

[[device.fault]]
call = "set"
property = 0x1008
sub_address = 0x10
after = 3
times = 2
result = 0x80004005

[[device.fault]]
result = -1

[[device]]
)";
  std::string error;
  ASSERT_TRUE(LoadWorldText(kWorld, "world.toml", dir_.path(), &error)) << error;
  const WorldDesc &w = CurrentWorld()->desc();
  EXPECT_EQ(w.tracePath, dir_.File("trace.log"));
  ASSERT_EQ(w.registry.size(), 1u);
  EXPECT_EQ(w.registry[0].path, "System\\CurrentControlSet\\Services\\USB6200\\TwainDS");
  ASSERT_EQ(w.registry[0].values.size(), 3u);
  const RegistryValue &sz = w.registry[0].values[0], &raw = w.registry[0].values[1],
                      &word = w.registry[0].values[2];
  // The kind of TOML value picks the registry type: a string gives 1 (REG_SZ), an array of bytes 3
  // (REG_BINARY), an integer 4 (REG_DWORD).
  EXPECT_EQ(sz.type, 1u);
  // The stored string includes its terminating zero: 14 characters and the zero make 15 bytes. The
  // explicit length is needed because a std::string built from the bare literal would stop before
  // that zero.
  EXPECT_EQ(std::string(sz.data.begin(), sz.data.end()), std::string("USB 6250 Video\0", 15));
  EXPECT_EQ(raw.type, 3u);
  EXPECT_EQ(raw.data, (std::vector<uint8_t>{0x41, 0, 255}));
  EXPECT_EQ(word.type, 4u);
  // An integer is stored low byte first, so 0x12345678 becomes 78 56 34 12.
  EXPECT_EQ(word.data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));

  ASSERT_EQ(w.devices.size(), 2u);
  const DeviceDesc &d = w.devices[0];
  EXPECT_TRUE(d.hasName);
  EXPECT_EQ(d.name, "USB 6250 Video");
  EXPECT_FALSE(d.bind);
  EXPECT_FALSE(d.customProperty);
  EXPECT_EQ(d.chipId, 0x13u);
  EXPECT_EQ(d.chipConfig, 0x58u);
  EXPECT_EQ(d.unplugAfter, 40u);
  EXPECT_TRUE(d.eeprom.present);
  EXPECT_EQ(d.eeprom.size, 128u);
  EXPECT_EQ(d.eeprom.file, dir_.File("part.bin"));
  EXPECT_FALSE(d.eeprom.ready);
  EXPECT_EQ(d.eeprom.content, std::vector<uint8_t>(128, 0x5A));
  ASSERT_EQ(d.i2c.size(), 1u);
  EXPECT_EQ(d.i2c[0].address, 0x88);
  EXPECT_EQ(d.i2c[0].format, 0x010201u);
  EXPECT_FALSE(d.i2c[0].ready);
  ASSERT_EQ(d.faults.size(), 2u);
  EXPECT_EQ(d.faults[0].call, FaultSet);
  EXPECT_FALSE(d.faults[0].anyProperty);
  EXPECT_EQ(d.faults[0].property, 0x1008u);
  EXPECT_FALSE(d.faults[0].anySubAddress);
  EXPECT_EQ(d.faults[0].subAddress, 0x10);
  EXPECT_EQ(d.faults[0].after, 3u);
  EXPECT_EQ(d.faults[0].times, 2u);
  // TOML integers are 64-bit, and 0x80004005 is 2147500037 there, above the int32_t maximum. The
  // loader keeps its 32 bits, which read as a negative number; the second fault shows that a plain
  // negative is accepted as well.
  EXPECT_EQ(d.faults[0].result, (int32_t)0x80004005);
  // The second fault sets nothing but its result, so these are the defaults: it matches either
  // call, with whatever property and sub-address, skips no matching call first and strikes once.
  EXPECT_EQ(d.faults[1].call, FaultAnyCall);
  EXPECT_TRUE(d.faults[1].anyProperty);
  EXPECT_TRUE(d.faults[1].anySubAddress);
  EXPECT_EQ(d.faults[1].after, 0u);
  EXPECT_EQ(d.faults[1].times, 1u);
  EXPECT_EQ(d.faults[1].result, -1);

  // A bare [[device]] is the standard board without an EEPROM or a name.
  const DeviceDesc &bare = w.devices[1];
  EXPECT_FALSE(bare.hasName);
  EXPECT_TRUE(bare.bind);
  EXPECT_TRUE(bare.customProperty);
  // The first device has 0x13, which is 19, and a chip_config of 0x58. The defaults 18 and 0x10
  // here show that its values did not carry over into the next table.
  EXPECT_EQ(bare.chipId, 18u);
  EXPECT_EQ(bare.chipConfig, 0x10u);
  EXPECT_EQ(bare.unplugAfter, 0u);
  EXPECT_FALSE(bare.eeprom.present);
}

TEST_F(WorldFile, ServesLongNamesAndValuesAsStored) {
  std::string longName(300, 'n');
  std::string text = "[registry.\"K\"]\nV = \"" + std::string(400, 'v') +
                     "\"\n[[device]]\nname = \"" + longName + "\"\n";
  std::string error;
  ASSERT_TRUE(LoadWorldText(text, "world.toml", dir_.path(), &error)) << error;
  // 400 characters and the terminating zero: a fixed buffer on the way would show as a shorter
  // size.
  EXPECT_EQ(CurrentWorld()->desc().registry[0].values[0].data.size(), 401u);
  EXPECT_EQ(CurrentWorld()->devices()[0]->desc.name, longName);
}

// One text that must be refused, with the whole message expected for it. The folder is written as
// $DIR since its real path is known only when the test runs.
struct BadWorld {
  const char *toml;
  const char *message;  // $DIR stands for the world file's folder
};

const BadWorld kBadWorlds[] = {
    {"chip_id = = 3\n", "world.toml:1: Error while parsing value: could not determine value type"},
    {"[[device]]\nname = \"a\"\n[[device]\nname = \"b\"\n",
     "world.toml:3: Error while parsing table header: expected ']', saw '\\n'"},
    {"colour = 1\n", "world.toml:1: colour: unknown key"},
    {"[[device]]\nchip = 18\n", "world.toml:2: device.chip: unknown key"},
    {"[[device]]\n[device.eeprom]\nsise = 128\n", "world.toml:3: device.eeprom.sise: unknown key"},
    {"[[device]]\n[[device.i2c]]\naddress = 1\nwidth = 2\n",
     "world.toml:4: device.i2c.width: unknown key"},
    {"[[device]]\n[[device.fault]]\nkind = 1\n", "world.toml:3: device.fault.kind: unknown key"},
    {"trace = 5\n", "world.toml:1: trace: must be a string"},
    {"trace = \"\"\n", "world.toml:1: trace: must not be empty"},
    {"trace = \"missing/trace.log\"\n",
     "world.toml:1: trace: cannot open $DIR/missing/trace.log: No such file or directory"},
    {"registry = 1\n", "world.toml:1: registry: must be a table of keys"},
    {"[registry]\nK = 1\n", "world.toml:2: registry.\"K\": must be a table of values"},
    {"[registry.K]\nV = 1.5\n",
     "world.toml:2: registry.\"K\".V: must be a string, an array of bytes or an integer"},
    {"[registry.K]\nV = [1, 300]\n",
     "world.toml:2: registry.\"K\".V: bytes must be integers 0 to 255"},
    {"[registry.K]\nV = [\"a\"]\n",
     "world.toml:2: registry.\"K\".V: bytes must be integers 0 to 255"},
    {"[registry.K]\nV = 0x100000000\n", "world.toml:2: registry.\"K\".V: must be 0 to 0xffffffff"},
    {"[registry.K]\nV = 1\nv = 2\n", "world.toml:3: registry.\"K\".v: same value as \"V\""},
    {"[registry.Key]\n[registry.KEY]\n", "world.toml:2: registry.\"KEY\": same key as \"Key\""},
    {"device = 3\n", "world.toml:1: device: must be an array of tables ([[device]])"},
    {"[device]\nname = \"a\"\n", "world.toml:1: device: must be an array of tables ([[device]])"},
    {"[[device]]\nname = 5\n", "world.toml:2: device.name: must be a string"},
    {"[[device]]\npath = 5\n", "world.toml:2: device.path: must be a string"},
    {"[[device]]\npath = \"\"\n", "world.toml:2: device.path: must not be empty"},
    {"[[device]]\npath = \"p\"\n[[device]]\npath = \"p\"\n",
     "world.toml:4: device.path: is already the path of device 1"},
    {"[[device]]\nbind = 1\n", "world.toml:2: device.bind: must be true or false"},
    {"[[device]]\ncustom_property = \"yes\"\n",
     "world.toml:2: device.custom_property: must be true or false"},
    {"[[device]]\nchip_id = \"18\"\n", "world.toml:2: device.chip_id: must be an integer"},
    {"[[device]]\nchip_config = -1\n", "world.toml:2: device.chip_config: must be 0 to 0xffffffff"},
    {"[[device]]\nunplug_after = -1\n", "world.toml:2: device.unplug_after: must not be negative"},
    {"[[device]]\neeprom = 1\n", "world.toml:2: device.eeprom: must be a table"},
    {"[[device]]\n[device.eeprom]\nsize = 512\n",
     "world.toml:3: device.eeprom.size: must be 128 or 256"},
    {"[[device]]\n[device.eeprom]\nsize = \"256\"\n",
     "world.toml:3: device.eeprom.size: must be an integer"},
    {"[[device]]\n[device.eeprom]\nready = 0\n",
     "world.toml:3: device.eeprom.ready: must be true or false"},
    {"[[device]]\n[device.eeprom]\nfile = \"\"\n",
     "world.toml:3: device.eeprom.file: must not be empty"},
    {"[[device]]\n[device.eeprom]\nsize = 256\nfile = \"short.bin\"\n",
     "world.toml:4: device.eeprom.file: $DIR/short.bin holds 100 bytes, must hold 256"},
    {"[[device]]\n[device.eeprom]\nsize = 128\nfile = \"full.bin\"\n",
     "world.toml:4: device.eeprom.file: $DIR/full.bin holds 256 bytes, must hold 128"},
    {"[[device]]\n[device.eeprom]\nfile = \"folder\"\n",
     "world.toml:3: device.eeprom.file: cannot read $DIR/folder: Is a directory"},
    {"[[device]]\ni2c = 5\n",
     "world.toml:2: device.i2c: must be an array of tables ([[device.i2c]])"},
    {"[[device]]\n[[device.i2c]]\nformat = 1\n", "world.toml:2: device.i2c.address: missing"},
    {"[[device]]\n[[device.i2c]]\naddress = 0x100\n",
     "world.toml:3: device.i2c.address: must be 0 to 255"},
    {"[[device]]\n[device.eeprom]\n[[device.i2c]]\naddress = 0xA0\n",
     "world.toml:4: device.i2c.address: 0xa0 is the EEPROM's address"},
    {"[[device]]\n[[device.i2c]]\naddress = 0x88\n[[device.i2c]]\naddress = 0x88\n",
     "world.toml:5: device.i2c.address: 0x88 is already taken"},
    {"[[device]]\n[[device.i2c]]\naddress = 1\nformat = 0x1FFFFFFFF\n",
     "world.toml:4: device.i2c.format: must be 0 to 0xffffffff"},
    {"[[device]]\nfault = 5\n",
     "world.toml:2: device.fault: must be an array of tables ([[device.fault]])"},
    {"[[device]]\n[[device.fault]]\ncall = \"both\"\n",
     "world.toml:3: device.fault.call: must be \"get\" or \"set\""},
    {"[[device]]\n[[device.fault]]\nproperty = true\n",
     "world.toml:3: device.fault.property: must be an integer"},
    {"[[device]]\n[[device.fault]]\nsub_address = 256\n",
     "world.toml:3: device.fault.sub_address: must be 0 to 255"},
    {"[[device]]\n[[device.fault]]\ntimes = -2\n",
     "world.toml:3: device.fault.times: must not be negative"},
    {"[[device]]\n[[device.fault]]\nresult = 0x100000000\n",
     "world.toml:3: device.fault.result: must be a 32-bit value"},
};

TEST_F(WorldFile, EachFaultGivesOneExactMessage) {
  // The rows of kBadWorlds name these two files and the folder below. short.bin is too small for a
  // size of 256 and full.bin too large for 128, so both directions of a wrong length are covered.
  dir_.WriteBytes("short.bin", std::vector<uint8_t>(100, 0));
  dir_.WriteBytes("full.bin", std::vector<uint8_t>(256, 0));
  // A path that exists but is no file gives the "Is a directory" message, where a missing name
  // would give another.
  mkdir(dir_.File("folder").c_str(), 0777);
  for (const BadWorld &bad : kBadWorlds) {
    // A fresh string for each row, so a message left by the row before cannot pass for this one's.
    // The checks are EXPECT, not ASSERT, so one wrong row does not hide the rest.
    std::string error;
    EXPECT_FALSE(LoadWorldText(bad.toml, "world.toml", dir_.path(), &error)) << bad.toml;
    EXPECT_EQ(error, Replace(bad.message, "$DIR", dir_.path())) << bad.toml;
  }
}

// The second text is valid TOML and fails on the type of name, after parsing. The current world
// must still be the first one by then.
TEST_F(WorldFile, AFailedLoadKeepsTheWorldThatWasThere) {
  std::string error;
  ASSERT_TRUE(LoadWorldText("[[device]]\nname = \"kept\"\n", "a.toml", dir_.path(), &error));
  ASSERT_FALSE(LoadWorldText("[[device]]\nname = 1\n", "b.toml", dir_.path(), &error));
  EXPECT_EQ(CurrentWorld()->devices()[0]->desc.name, "kept");
}

TEST_F(WorldFile, UnreadableFileIsNamed) {
  std::string error;
  EXPECT_FALSE(LoadWorldFile(dir_.File("none.toml"), &error));
  // With no text read there is no line number, and the file is named by the full path it was asked
  // for.
  EXPECT_EQ(error, dir_.File("none.toml") + ": cannot read: No such file or directory");
}

// The world file lies one folder below dir_, so a path resolved against dir_ or the working
// directory would miss part.bin and put the trace elsewhere.
TEST_F(WorldFile, RelativePathsFollowTheWorldFile) {
  mkdir(dir_.File("worlds").c_str(), 0777);
  dir_.WriteBytes("worlds/part.bin", std::vector<uint8_t>(128, 7));
  dir_.Write("worlds/w.toml",
             "trace = \"t.log\"\n[[device]]\n[device.eeprom]\nsize = 128\nfile = \"part.bin\"\n");
  std::string error;
  ASSERT_TRUE(LoadWorldFile(dir_.File("worlds/w.toml"), &error)) << error;
  EXPECT_EQ(CurrentWorld()->desc().tracePath, dir_.File("worlds/t.log"));
  EXPECT_EQ(DeviceBoard(0)->Eeprom(), std::vector<uint8_t>(128, 7));
  // Indexes start at zero, so 1 is past the single device and gives a null pointer.
  EXPECT_EQ(DeviceBoard(1), nullptr);
}

// The environment decides the world on first use.
class LazyWorld : public WorldFile {
 protected:
  // The reset makes the next CurrentWorld load anew, and the state folder moves into the test's
  // own so that the user's real EEPROM file is not touched. Each test sets QV_SIM itself, before
  // its first CurrentWorld.
  void SetUp() override {
    ResetWorld();
    setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  }
  // Replaces the base fixture's TearDown, so it has to reset the world itself. The variables would
  // otherwise leak into later tests and point at a deleted folder.
  void TearDown() override {
    unsetenv("QV_SIM");
    unsetenv("XDG_STATE_HOME");
    ResetWorld();
  }
};

TEST_F(LazyWorld, QvSimNamesTheWorldFile) {
  dir_.Write("w.toml", "[[device]]\nname = \"From file\"\n");
  setenv("QV_SIM", dir_.File("w.toml").c_str(), 1);
  // No load is called explicitly: this first use reads QV_SIM, so the file and the variable have
  // to be in place before it.
  ASSERT_EQ(CurrentWorld()->devices().size(), 1u);
  EXPECT_EQ(CurrentWorld()->devices()[0]->desc.name, "From file");
}

TEST_F(LazyWorld, BuiltInWorldKeepsItsEepromInTheStateFolder) {
  setenv("QV_SIM", "", 1);  // empty counts as unset
  std::shared_ptr<Simulation> world = CurrentWorld();
  ASSERT_EQ(world->devices().size(), 1u);
  const DeviceDesc &d = world->devices()[0]->desc;
  EXPECT_EQ(d.name, "USB 6250 Video");
  EXPECT_EQ(d.chipId, 18u);
  EXPECT_EQ(d.chipConfig, 0x10u);
  EXPECT_EQ(d.eeprom.size, 256u);
  EXPECT_EQ(d.eeprom.file, dir_.File("qv/eeprom.bin"));
  // The test put no eeprom.bin in the state folder, and without one the part starts as 256 bytes
  // of 0xFF.
  EXPECT_EQ(d.eeprom.content, std::vector<uint8_t>(256, 0xFF));
  EXPECT_TRUE(world->desc().registry.empty());
  EXPECT_TRUE(world->desc().tracePath.empty());

  // Contains 0xA0, the address kBadWorlds gives as the EEPROM's. The address call has to come
  // first, because the data call carries just the byte; the byte lands at offset 0, as saved[0]
  // shows.
  uint32_t sub8 = 0x01A00001;
  uint8_t byte = 0x3C;
  ASSERT_EQ(world->devices()[0]->board->Call(true, PROP_I2C_ADDRESS, &sub8), 0);
  ASSERT_EQ(world->devices()[0]->board->Call(true, PROP_I2C_DATA, &byte), 0);
  // Read while the world is still loaded: the write has to reach the file during the call, not
  // when the world is reset.
  std::vector<uint8_t> saved = dir_.ReadBytes("qv/eeprom.bin");
  ASSERT_EQ(saved.size(), 256u);
  EXPECT_EQ(saved[0], 0x3C);

  // The next process finds what this one wrote.
  ResetWorld();
  EXPECT_EQ(CurrentWorld()->devices()[0]->desc.eeprom.content, saved);
}

// A library never ends the program that loaded it: a world that cannot be
// loaded fails each call made on it, and its reason is said once.
TEST_F(LazyWorld, BadWorldFailsTheCallsAndSaysWhyOnce) {
  mkdir(dir_.File("qv").c_str(), 0777);
  dir_.Write("bad.toml", "[[device]]\n[device.eeprom]\nsize = 100\n");
  dir_.WriteBytes("qv/eeprom.bin", std::vector<uint8_t>(10, 0));
  // The first case fails in a file named by QV_SIM, so its message has that path and a line. In
  // the second QV_SIM is empty and the built-in world meets a 10-byte EEPROM file, so the message
  // starts with "built-in world".
  const struct {
    std::string world;  // QV_SIM
    std::string why;
  } kCases[] = {
      {dir_.File("bad.toml"), dir_.File("bad.toml") + ":3: device.eeprom.size: must be 128 or 256\n"},
      {"", "built-in world: " + dir_.File("qv/eeprom.bin") + " holds 10 bytes, must hold 256\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.why);
    // Forgets the failure of the case before, so that the first call below loads again with the
    // new QV_SIM.
    ResetWorld();
    setenv("QV_SIM", c.world.c_str(), 1);
    testing::internal::CaptureStderr();
    // Three uses follow one failed load. If each of them reported the failure, the captured text
    // would hold the reason three times and differ from c.why.
    EXPECT_EQ(CurrentWorld(), nullptr);
    EXPECT_EQ(DeviceBoard(0), nullptr);
    EXPECT_EQ(CurrentWorld(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.why);
  }
}

}  // namespace
}  // namespace qvsim

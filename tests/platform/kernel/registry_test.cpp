// The read-only registry over the simulated world's values.
#include <windows.h>

#include <gtest/gtest.h>

#include "../../sim/sim_temp_dir.h"
#include "sim_world.h"

namespace {

const char kTwainDs[] = "System\\CurrentControlSet\\Services\\USB6200\\TwainDS";

class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // TOML strings also use the backslash as an escape, so the doubled backslashes in this raw
    // literal stand for the same single ones as in kTwainDs. Raw becomes 256 integers, Long 300
    // letters, and the value named "" is the key's default.
    std::string world =
        std::string(R"([registry."System\\CurrentControlSet\\Services\\USB6200\\TwainDS"]
DSName = "USB 6250 Video"
Empty = ""
Raw = [)") +
        Bytes(256) + R"(]
Word = 0x10
Long = ")" +
        std::string(300, 'x') + R"("
"" = "default"
)";
    std::string error;
    ASSERT_TRUE(qvsim::LoadWorldText(world, "world.toml", dir_.path(), &error)) << error;
  }
  void TearDown() override { qvsim::ResetWorld(); }

  // Gives the numbers 0 to n - 1 as the inside of a TOML array, with a comma before all but the
  // first: Bytes(3) is "0, 1, 2". At n = 256 the last is 255, the largest a byte holds.
  static std::string Bytes(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += (i ? ", " : "") + std::to_string(i);
    return list;
  }

  HKEY Open(const char *path) {
    HKEY key = NULL;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
    return key;
  }

  // Destroyed after TearDown has reset the world, so the directory outlives the world that was
  // loaded against it.
  SimTempDir dir_;
};

TEST_F(Registry, QueriesSizesTypesAndData) {
  struct Case {
    const char *name;
    DWORD type;
    DWORD size;
  };
  // String sizes count the terminating NUL: "USB 6250 Video" is 14 characters, so 15; the empty
  // string still takes 1; 300 letters take 301. The empty name and NULL both reach the default
  // value.
  static const Case kCases[] = {
      {"DSName", REG_SZ, 15}, {"Empty", REG_SZ, 1},  {"Raw", REG_BINARY, 256},
      {"Word", REG_DWORD, 4}, {"Long", REG_SZ, 301}, {"", REG_SZ, 8},
      {NULL, REG_SZ, 8},  // the key's default value
  };
  HKEY key = Open(kTwainDs);
  for (const Case &c : kCases) {
    const char *label = c.name ? c.name : "(null)";
    DWORD type = 99, size = 0;
    // With no data buffer the call only reports type and size. The 99 and 0 set above show that
    // both were really written.
    ASSERT_EQ(RegQueryValueExA(key, c.name, NULL, &type, NULL, &size), ERROR_SUCCESS) << label;
    EXPECT_EQ(type, c.type) << label;
    EXPECT_EQ(size, c.size) << label;

    // Exactly the size: the data, as stored.
    std::vector<BYTE> data(size + 1, 0xEE);
    // room is both input and output: capacity going in, size of the value coming out. The extra
    // byte in data is a guard, so an overrun by one shows as a changed 0xEE.
    DWORD room = size;
    ASSERT_EQ(RegQueryValueExA(key, c.name, NULL, NULL, data.data(), &room), ERROR_SUCCESS);
    EXPECT_EQ(room, size);
    EXPECT_EQ(data[size], 0xEE) << label << ": nothing written past the value";
    if (c.type == REG_SZ) {
      EXPECT_EQ(data[size - 1], 0) << label << ": stored with terminator";
    }

    // One byte short: ERROR_MORE_DATA with the needed size, and no bytes.
    std::vector<BYTE> small(size, 0xEE);
    // For Empty this makes the capacity 0 with a non-null buffer, which must still count as too
    // small and not as a size query.
    room = size - 1;
    EXPECT_EQ(RegQueryValueExA(key, c.name, NULL, &type, small.data(), &room), ERROR_MORE_DATA);
    EXPECT_EQ(room, size) << label;
    EXPECT_EQ(type, c.type) << label;
  }
  BYTE data[256];
  DWORD room = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "Raw", NULL, NULL, data, &room), ERROR_SUCCESS);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(data[i], i);
  // Set again because the call before stored its result in room.
  room = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "Word", NULL, NULL, data, &room), ERROR_SUCCESS);
  EXPECT_EQ(data[0], 0x10);
  EXPECT_EQ(data[3], 0);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, PathsAndNamesIgnoreLetterCase) {
  HKEY key = Open("system\\currentcontrolset\\SERVICES\\usb6200\\twainds");
  char name[32];
  DWORD size = sizeof name;
  EXPECT_EQ(RegQueryValueExA(key, "dsname", NULL, NULL, (BYTE *)name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "USB 6250 Video");
  RegCloseKey(key);
}

TEST_F(Registry, OpensKeysOnThePathAndBelowOpenKeys) {
  // The world text names only the TwainDS key. Its parents can be opened because they lie on its
  // path, yet they have none of its values.
  HKEY services = Open("System\\CurrentControlSet\\Services");
  HKEY twain = NULL;
  ASSERT_EQ(RegOpenKeyExA(services, "USB6200\\TwainDS", 0, KEY_READ, &twain), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(twain, "DSName", NULL, NULL, NULL, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(RegQueryValueExA(services, "DSName", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
  HKEY same = NULL;
  EXPECT_EQ(RegOpenKeyExA(twain, NULL, 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_NE(same, twain) << "a new handle to the same key";
  for (HKEY k : {same, twain, services}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(Registry, RefusesWhatIsNotThere) {
  struct Case {
    HKEY root;
    const char *path;
    REGSAM access;
    LSTATUS status;
  };
  // Matching goes by whole path components: CurrentControl is only the start of a name and is not
  // found. TwainDS has nothing below it, and this world puts nothing under the other roots. Write
  // access is refused even though the key exists.
  const Case kCases[] = {
      {HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\USB6200\\Audio", KEY_READ,
       ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, "System\\CurrentControl", KEY_READ, ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\USB6200\\TwainDS\\x", KEY_READ,
       ERROR_FILE_NOT_FOUND},
      {HKEY_CURRENT_USER, "System", KEY_READ, ERROR_FILE_NOT_FOUND},
      {HKEY_CLASSES_ROOT, "", KEY_READ, ERROR_FILE_NOT_FOUND},
      {HKEY_LOCAL_MACHINE, kTwainDs, KEY_WRITE, ERROR_ACCESS_DENIED},
      {HKEY_LOCAL_MACHINE, kTwainDs, KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {(HKEY)(uintptr_t)0x1234567, "System", KEY_READ, ERROR_INVALID_HANDLE},
  };
  for (const Case &c : kCases) {
    // Starts as a non-null value, so the check after the call proves that a refused open clears
    // the caller's handle.
    HKEY key = (HKEY)(uintptr_t)1;
    EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, c.access, &key), c.status) << c.path;
    EXPECT_EQ(key, (HKEY)NULL) << c.path;
  }
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTwainDs, 0, KEY_READ, NULL),
            ERROR_INVALID_PARAMETER);

  HKEY key = Open(kTwainDs);
  DWORD size = 4, reserved = 0;
  BYTE data[4];
  EXPECT_EQ(RegQueryValueExA(key, "Missing", NULL, NULL, NULL, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "DSName", &reserved, NULL, NULL, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "DSName", NULL, NULL, data, NULL), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closed twice";
  EXPECT_EQ(RegQueryValueExA(key, "DSName", NULL, NULL, NULL, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, EmptyWorldHasNoKeys) {
  std::string error;
  // Loading again replaces the world from SetUp, so the key it held can no longer be opened.
  ASSERT_TRUE(qvsim::LoadWorldText("", "empty.toml", dir_.path(), &error)) << error;
  HKEY key = NULL;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTwainDs, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace

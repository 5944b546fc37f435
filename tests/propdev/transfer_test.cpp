// Register and I2C transfers: the descriptor words the driver sees, the reset
// after a failed step, the Ok forms and the last result.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using Operation = std::function<LONG(CPropertyDevice &, uint8_t *)>;

// The trace prints two hex digits a byte, so Zeros(2) is "0000".
std::string Zeros(size_t bytes) {
  return std::string(2 * bytes, '0');
}

// One transfer and the exact driver calls it must cause. The trace shows the descriptor's four
// bytes in memory order, lowest first: count, register or sub-address, device, then a last byte.
// ReadRegister(0x112, 0x102) keeps the low bytes 0x12 and 0x02 and so gives 02120000;
// ReadI2cSub8(0xA0, 0x80, 4) gives 0480a001, ending in 01 where the plain I2C forms have 00.
struct DescriptorCase {
  const char *name;
  Operation call;
  // Compared as a whole list, so an extra, missing or reordered driver call fails the case. The
  // read from 0xA0 gives ffffffff because the EEPROM is blank, while register and 0x42 reads give
  // zeros.
  Lines trace;
};
// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream &operator<<(std::ostream &os, const DescriptorCase &c) {
  return os << c.name;
}

// The caller's buffer starts as 01 02 03 04 ...; writes carry those bytes.
const DescriptorCase kDescriptorCases[] = {
    {"ReadRegister 0x12 count 2",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegister(0x12, 2, b); },
     {"set 0x1005 02120000 -> 0x00000000", "get 0x1006 -> 0x00000000 0000"}},
    {"ReadRegister cuts register and count to a byte",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegister(0x112, 0x102, b); },
     {"set 0x1005 02120000 -> 0x00000000", "get 0x1006 -> 0x00000000 0000"}},
    {"WriteRegister 8 count 1",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteRegister(8, 1, b); },
     {"set 0x1005 01080000 -> 0x00000000", "set 0x1006 01 -> 0x00000000"}},
    {"ReadI2cSub8 0xA0 at 0x80 count 4",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub8(0xA0, 0x80, 4, b); },
     {"set 0x1007 0480a001 -> 0x00000000", "get 0x1008 -> 0x00000000 ffffffff"}},
    {"WriteI2cSub8 cuts device, sub-address and count",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub8(0x1A0, 0x210, 0x304, b); },
     {"set 0x1007 0410a001 -> 0x00000000", "set 0x1008 01020304 -> 0x00000000"}},
    {"WriteI2c 0x42 count 3",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2c(0x42, 3, b); },
     {"set 0x1007 03004200 -> 0x00000000", "set 0x1008 010203 -> 0x00000000"}},
    {"ReadI2c 0x42 count 2",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2c(0x42, 2, b); },
     {"set 0x1007 02004200 -> 0x00000000", "get 0x1008 -> 0x00000000 0000"}},
    // The demo's call for a typed index 0x123456: bytes 34 88 12 56, most
    // significant first; the driver then moves 0x56 bytes.
    {"ReadI2cSub16 as the demo calls it",
     [](CPropertyDevice &d, uint8_t *b) {
       // 0x123456 >> 16 is 0x12, the sub-address byte. The uncut 0x123456 gives its low byte 0x56
       // as byte 0, which is the count, and its next byte 0x34 as byte 3, so the read moves 86
       // bytes; its top byte is dropped.
       return d.ReadI2cSub16(0x88, 0x123456 >> 16, 0x123456, b);
     },
     {"set 0x1007 56128834 -> 0x00000000", "get 0x1008 -> 0x00000000 " + Zeros(0x56)}},
    {"WriteI2cSub16 takes byte 3 and byte 0 from word16",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub16(0x88, 0x01, 0x0203, b); },
     {"set 0x1007 03018802 -> 0x00000000", "set 0x1008 010203 -> 0x00000000"}},
};

class DescriptorTest : public SimTest, public ::testing::WithParamInterface<DescriptorCase> {};

TEST_P(DescriptorTest, DriverSeesDescriptorThenData) {
  OpenWorld(BoardWorld());
  // Room for the table's longest transfer, 0x56 or 86 bytes; a count byte can ask for at most 255.
  uint8_t buffer[256];
  for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(GetParam().call(device, buffer), 0);
  EXPECT_EQ(TraceLines(), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Transfers, DescriptorTest, ::testing::ValuesIn(kDescriptorCases),
                         [](const auto &info) {
                           // GoogleTest accepts letters, digits and underscores in a parameter
                           // name and needs names to be unique, so the rest is dropped:
                           // "WriteRegister 8 count 1" becomes WriteRegister8count1. Two rows
                           // whose names differ in punctuation alone would clash.
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c)
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// A transfer that fails at some step, with the faults that cause it. A fault without a times key
// strikes once: with one on 0x1007 the descriptor set fails, yet the zero descriptor after it goes
// through. Two faults on the same property are used in order, so the second hits the reset.
struct FailureCase {
  const char *name;
  // A plain key must stand in the board's own table, apart from the faults; unplug_after = 1 lets
  // the descriptor through and fails the data call and the reset.
  const char *deviceKeys;  // added to the board's [[device]] table
  const char *faults;      // [[device.fault]] tables
  Operation call;
  // The code of the step that failed first: when the descriptor gets 0x80004005 and the reset
  // 0x8000ffff, 0x80004005 is expected. These constants are negative as a LONG, hence the casts in
  // the table.
  LONG result;
  // Ends with a descriptor of four zero bytes on the property that the transfer addressed, 0x1005
  // for registers and 0x1007 for I2C. A descriptor that fails is followed by that reset directly,
  // with no data call between.
  Lines trace;
};
std::ostream &operator<<(std::ostream &os, const FailureCase &c) {
  return os << c.name;
}

const FailureCase kFailureCases[] = {
    {"data set fails",
     "",
     "[[device.fault]]\ncall = \"set\"\nproperty = 0x1008\n",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub8(0xA0, 0x10, 4, b); },
     static_cast<LONG>(0x80004005),
     {"set 0x1007 0410a001 -> 0x00000000", "set 0x1008 01020304 -> 0x80004005",
      "set 0x1007 00000000 -> 0x00000000"}},
    {"data get fails",
     "",
     "[[device.fault]]\ncall = \"get\"\nproperty = 0x1006\n",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegister(0x0C, 1, b); },
     static_cast<LONG>(0x80004005),
     {"set 0x1005 010c0000 -> 0x00000000", "get 0x1006 -> 0x80004005",
      "set 0x1005 00000000 -> 0x00000000"}},
    {"descriptor fails, data never sent",
     "",
     "[[device.fault]]\ncall = \"set\"\nproperty = 0x1007\n",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2c(0x42, 2, b); },
     static_cast<LONG>(0x80004005),
     {"set 0x1007 02004200 -> 0x80004005", "set 0x1007 00000000 -> 0x00000000"}},
    {"a failing reset leaves the first failure",
     "",
     "[[device.fault]]\ncall = \"set\"\nproperty = 0x1005\n"
     "[[device.fault]]\ncall = \"set\"\nproperty = 0x1005\nresult = 0x8000ffff\n",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteRegister(8, 1, b); },
     static_cast<LONG>(0x80004005),
     {"set 0x1005 01080000 -> 0x80004005", "set 0x1005 00000000 -> 0x8000ffff"}},
    {"unplugged board",
     "unplug_after = 1\n",
     "",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub8(0xA0, 0, 4, b); },
     static_cast<LONG>(0x80070001),
     {"set 0x1007 0400a001 -> 0x00000000", "get 0x1008 -> 0x80070001",
      "set 0x1007 00000000 -> 0x80070001"}},
};

class FailureTest : public SimTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ResetsDescriptorAndKeepsFailure) {
  OpenWorld(BoardWorld(GetParam().deviceKeys, GetParam().faults));
  uint8_t buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(GetParam().call(device, buffer), GetParam().result);
  // The call is a raw form, yet on a bound device a failing transfer stores its code itself. The
  // passthroughs do not, and neither do transfers on an unbound device, for which kUnboundCases
  // expects 0.
  EXPECT_EQ(device.GetLastResult(), GetParam().result);
  EXPECT_EQ(TraceLines(), GetParam().trace);
}

INSTANTIATE_TEST_SUITE_P(Transfers, FailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto &info) {
                           std::string name;
                           for (const char *c = info.param.name; *c; ++c)
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(SimTest, OkFormsStoreTheCodeAndPassthroughsDoNot) {
  // The fault strikes one get: it hits the raw read, and the GetPropertyOk after it reads the chip
  // id that BoardWorld sets.
  OpenWorld(BoardWorld("", "[[device.fault]]\ncall = \"get\"\nproperty = 0x101c\n"));
  ULONG word = 0;
  // A failing passthrough returns the driver's code and leaves the last result.
  EXPECT_EQ(device.GetPropertyRaw(PROP_CHIP_ID, &word), static_cast<LONG>(0x80004005));
  EXPECT_EQ(device.GetLastResult(), 0);
  EXPECT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, &word));
  EXPECT_EQ(word, 18u);
  EXPECT_EQ(device.GetLastResult(), 0);

  ULONG unknownId = 0;
  EXPECT_FALSE(device.SetPropertyOk(0x1234, &unknownId));
  // Just the sign is checked, because a negative code is what makes an Ok form return false.
  EXPECT_LT(device.GetLastResult(), 0);
  ULONG address = 0xA0;
  EXPECT_TRUE(device.SelectI2cDeviceOk(address));
  EXPECT_EQ(device.GetLastResult(), 0);
}

// One Ok form with fixed arguments. Two tests share the table and expect opposite answers, so an
// I2C row has to use an address that is ready on a working board: 0x42, 0x88 or the EEPROM at
// 0xA0.
struct OkCase {
  const char *name;
  std::function<bool(CPropertyDevice &, uint8_t *)> call;
};

// Each Ok form against a board where every data call fails: false, and the
// driver's code stored.
const OkCase kOkCases[] = {
    {"ReadRegisterOk", [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegisterOk(1, 1, b); }},
    {"WriteRegisterOk", [](CPropertyDevice &d, uint8_t *b) { return d.WriteRegisterOk(1, 1, b); }},
    {"ReadI2cOk", [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cOk(0x42, 1, b); }},
    {"WriteI2cOk", [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cOk(0x42, 1, b); }},
    {"ReadI2cSub8Ok",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub8Ok(0xA0, 0, 4, b); }},
    {"WriteI2cSub8Ok",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub8Ok(0xA0, 0, 4, b); }},
    {"ReadI2cSub16Ok",
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub16Ok(0x88, 0, 4, b); }},
    {"WriteI2cSub16Ok",
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub16Ok(0x88, 0, 4, b); }},
};

TEST_F(SimTest, OkFormsReportDataFailures) {
  // Neither fault names a call, so it strikes both get and set. They sit on the data properties
  // 0x1006 and 0x1008, so the descriptor goes through and the data step fails. times = 100
  // outlasts the loop, whose eight rows make one data call each.
  OpenWorld(BoardWorld("",
                       "[[device.fault]]\nproperty = 0x1006\ntimes = 100\n"
                       "[[device.fault]]\nproperty = 0x1008\ntimes = 100\nresult = 0x80070057\n"));
  for (const OkCase &c : kOkCases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[8] = {};
    EXPECT_FALSE(c.call(device, buffer));
    EXPECT_LT(device.GetLastResult(), 0);
    EXPECT_TRUE(device.GetPropertyOk(PROP_CHIP_ID, buffer));  // success resets the last result
    // The last result is back at 0 before the next row, so a negative code seen there comes from
    // that row.
    EXPECT_EQ(device.GetLastResult(), 0);
  }
}

TEST_F(SimTest, OkFormsSucceedOnAWorkingBoard) {
  OpenWorld(BoardWorld());
  for (const OkCase &c : kOkCases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[8] = {};
    EXPECT_TRUE(c.call(device, buffer));
    EXPECT_EQ(device.GetLastResult(), 0);
  }
}

struct UnboundCase {
  const char *name;
  std::function<LONG(CPropertyDevice &, uint8_t *)> raw;
  std::function<bool(CPropertyDevice &, uint8_t *)> ok;  // null: no Ok form
  // True just for GetI2cDeviceInfo, which stores its code without an Ok form; the other rows leave
  // the last result at 0.
  bool storesRaw;  // whether the raw form itself stores its code
};

const UnboundCase kUnboundCases[] = {
    {"GetProperty",
     [](CPropertyDevice &d, uint8_t *b) { return d.GetPropertyRaw(PROP_CHIP_ID, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.GetPropertyOk(PROP_CHIP_ID, b); }, false},
    {"SetProperty",
     [](CPropertyDevice &d, uint8_t *b) { return d.SetPropertyRaw(PROP_CHIP_ID, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.SetPropertyOk(PROP_CHIP_ID, b); }, false},
    {"SelectI2cDevice", [](CPropertyDevice &d, uint8_t *) { return d.SelectI2cDevice(0xA0); },
     [](CPropertyDevice &d, uint8_t *) { return d.SelectI2cDeviceOk(0xA0); }, false},
    {"ReadRegister", [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegister(1, 1, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadRegisterOk(1, 1, b); }, false},
    {"WriteRegister", [](CPropertyDevice &d, uint8_t *b) { return d.WriteRegister(1, 1, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteRegisterOk(1, 1, b); }, false},
    {"ReadI2c", [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2c(0x42, 1, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cOk(0x42, 1, b); }, false},
    {"WriteI2c", [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2c(0x42, 1, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cOk(0x42, 1, b); }, false},
    {"ReadI2cSub8", [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub8(0xA0, 0, 4, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub8Ok(0xA0, 0, 4, b); }, false},
    {"WriteI2cSub8", [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub8(0xA0, 0, 4, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub8Ok(0xA0, 0, 4, b); }, false},
    {"ReadI2cSub16", [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub16(0x88, 0, 4, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadI2cSub16Ok(0x88, 0, 4, b); }, false},
    {"WriteI2cSub16", [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub16(0x88, 0, 4, b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteI2cSub16Ok(0x88, 0, 4, b); }, false},
    {"ReadGpio", [](CPropertyDevice &d, uint8_t *b) { return d.ReadGpio(b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.ReadGpioOk(b); }, false},
    {"WriteGpio", [](CPropertyDevice &d, uint8_t *b) { return d.WriteGpio(b); },
     [](CPropertyDevice &d, uint8_t *b) { return d.WriteGpioOk(b); }, false},
    {"SetGpioMask", [](CPropertyDevice &d, uint8_t *) { return d.SetGpioMask(0); }, nullptr, false},
    {"GetI2cDeviceInfo",
     [](CPropertyDevice &d, uint8_t *b) {
       ULONG format = 0x12345678;
       LONG code = d.GetI2cDeviceInfo(0xA0, &format);
       memcpy(b, &format, sizeof format);
       return code;
     },
     nullptr, true},
};

// Unbound, nothing reaches a driver: every raw form answers 6, and the Ok
// forms store it and, 6 not being negative, report success.
TEST_F(SimTest, UnboundAnswersInvalidHandle) {
  // LoadWorld, not OpenWorld: a board is there to be found, but the fixture's device stays
  // unbound.
  LoadWorld(BoardWorld());
  for (const UnboundCase &c : kUnboundCases) {
    SCOPED_TRACE(c.name);
    // A new object for each row starts with a last result of 0; a shared one would carry the 6 of
    // an earlier row into the raw check.
    CPropertyDevice unbound;
    uint8_t buffer[8] = {};
    EXPECT_EQ(c.raw(unbound, buffer), ERROR_INVALID_HANDLE);
    EXPECT_EQ(unbound.GetLastResult(), c.storesRaw ? ERROR_INVALID_HANDLE : 0);
    // A form given as nullptr makes an empty std::function, which tests false here and would throw
    // if called.
    if (c.ok) {
      EXPECT_TRUE(c.ok(unbound, buffer));
      EXPECT_EQ(unbound.GetLastResult(), ERROR_INVALID_HANDLE);
    }
  }
  // A value other than 0, to show that the failing call clears its output.
  ULONG format = 0x12345678;
  device.GetI2cDeviceInfo(0xA0, &format);
  EXPECT_EQ(format, 0u);
  EXPECT_FALSE(device.TestAndClearEventFlag());
  EXPECT_EQ(device.GetLastResult(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(device.QueryStatusFlag());
  EXPECT_EQ(device.GetLastResult(), ERROR_INVALID_HANDLE);
  // LoadWorld cleared the trace, so a line here would be a driver call made by an unbound object.
  EXPECT_TRUE(TraceLines().empty());
}

}  // namespace

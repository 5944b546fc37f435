// GPIO through registers 8 and 9 with the mask, I2C device information and
// the two status tests.
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_world.h"
#include "sim_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The second byte of the selection is the register number: 08 here, 09 below and 0c in the event
// flag test.
const char kSelectReg8[] = "set 0x1005 01080000 -> 0x00000000";
const char kSelectReg9[] = "set 0x1005 01090000 -> 0x00000000";

// One call against a prepared mask and register 8, with everything it may change: the caller's
// byte, the result, the driver traffic and the register afterwards.
struct GpioCase {
  const char *name;
  ULONG mask;
  uint8_t register8;  // before the call
  std::function<LONG(CPropertyDevice &, BYTE *)> call;
  BYTE in;   // the byte at `data` before the call
  BYTE out;  // and after it
  LONG result;
  Lines trace;
  uint8_t register8After;
};
// Lets a failing test print the case by name rather than as raw bytes.
std::ostream &operator<<(std::ostream &os, const GpioCase &c) {
  return os << c.name;
}

// Mask bits are or-ed into register 8: 0x40 with mask 0x03 gives 0x43, and a mask of 0 writes 0x5A
// back as it was. WriteGpio needs each mask bit set in the value: 0x01 against 0x03 is refused
// with no traffic at all, while 0x07 passes. ReadGpio makes the same test on register 8 itself, so
// its refusal costs one read and leaves the caller's byte at 0xEE.
const GpioCase kGpioCases[] = {
    {"SetGpioMask 0 writes register 8 back unchanged",
     0xFF,
     0x5A,
     [](CPropertyDevice &d, BYTE *) { return d.SetGpioMask(0); },
     0,
     0,
     0,
     {kSelectReg8, "get 0x1006 -> 0x00000000 5a", kSelectReg8, "set 0x1006 5a -> 0x00000000"},
     0x5A},
    {"SetGpioMask sets the mask bits",
     0,
     0x40,
     [](CPropertyDevice &d, BYTE *) { return d.SetGpioMask(0x03); },
     0,
     0,
     0,
     {kSelectReg8, "get 0x1006 -> 0x00000000 40", kSelectReg8, "set 0x1006 43 -> 0x00000000"},
     0x43},
    {"SetGpioMask uses the low byte",
     0,
     0x00,
     [](CPropertyDevice &d, BYTE *) { return d.SetGpioMask(0x1F0); },
     0,
     0,
     0,
     {kSelectReg8, "get 0x1006 -> 0x00000000 00", kSelectReg8, "set 0x1006 f0 -> 0x00000000"},
     0xF0},
    {"WriteGpio refuses a value clearing a mask bit",
     0x03,
     0x03,
     [](CPropertyDevice &d, BYTE *v) { return d.WriteGpio(v); },
     0x01,
     0x01,
     ERROR_ACCESS_DENIED,
     {},
     0x03},
    {"WriteGpio writes a value keeping the mask bits",
     0x03,
     0x03,
     [](CPropertyDevice &d, BYTE *v) { return d.WriteGpio(v); },
     0x07,
     0x07,
     0,
     {kSelectReg8, "set 0x1006 07 -> 0x00000000"},
     0x07},
    {"WriteGpio compares the mask's low byte only",
     0x103,
     0x00,
     [](CPropertyDevice &d, BYTE *v) { return d.WriteGpio(v); },
     0x03,
     0x03,
     0,
     {kSelectReg8, "set 0x1006 03 -> 0x00000000"},
     0x03},
    {"ReadGpio reads register 9 when the mask bits are set",
     0x03,
     0x07,
     [](CPropertyDevice &d, BYTE *v) { return d.ReadGpio(v); },
     0x00,
     0x07,
     0,
     {kSelectReg8, "get 0x1006 -> 0x00000000 07", kSelectReg9, "get 0x1006 -> 0x00000000 07"},
     0x07},
    {"ReadGpio refuses when register 8 lacks a mask bit",
     0x03,
     0x01,
     [](CPropertyDevice &d, BYTE *v) { return d.ReadGpio(v); },
     0xEE,
     0xEE,
     ERROR_ACCESS_DENIED,
     {kSelectReg8, "get 0x1006 -> 0x00000000 01"},
     0x01},
};

class GpioTest : public SimTest, public ::testing::WithParamInterface<GpioCase> {};

TEST_P(GpioTest, MaskDecidesWhatReachesTheRegisters) {
  const GpioCase &c = GetParam();
  OpenWorld(BoardWorld());
  // The mask has to be set first, because SetGpioMask itself writes register 8. The case's
  // register value then replaces that result, and the trace is cleared so that only the tested
  // call is compared.
  ASSERT_GE(device.SetGpioMask(c.mask), 0);
  std::shared_ptr<qvsim::Board> board = qvsim::DeviceBoard(0);
  board->SetRegister(8, c.register8);
  ClearTrace();

  BYTE value = c.in;
  EXPECT_EQ(c.call(device, &value), c.result);
  EXPECT_EQ(value, c.out);
  EXPECT_EQ(TraceLines(), c.trace);
  EXPECT_EQ(board->Register(8), c.register8After);
}

// Test names may hold only letters, digits and underscores, so other characters are dropped; the
// names must still differ after that. The cast is needed because isalnum is undefined for negative
// char values.
INSTANTIATE_TEST_SUITE_P(Gpio, GpioTest, ::testing::ValuesIn(kGpioCases), [](const auto &info) {
  std::string name;
  for (const char *c = info.param.name; *c; ++c)
    if (isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// The mask comes before the binding: unbound, a refused value still gets 5.
TEST_F(SimTest, WriteGpioChecksMaskBeforeBinding) {
  LoadWorld(BoardWorld());
  // The call fails for lack of a binding, yet the mask is kept: the refusal of 0x01 two lines down
  // depends on it.
  EXPECT_EQ(device.SetGpioMask(0x03), ERROR_INVALID_HANDLE);
  BYTE refused = 0x01, allowed = 0x07;
  EXPECT_EQ(device.WriteGpio(&refused), ERROR_ACCESS_DENIED);
  EXPECT_EQ(device.WriteGpio(&allowed), ERROR_INVALID_HANDLE);
  // The Ok form judges by sign, so ERROR_ACCESS_DENIED counts as success here, and only
  // GetLastResult tells the refusal apart.
  EXPECT_TRUE(device.WriteGpioOk(&refused));  // 5 is not negative
  EXPECT_EQ(device.GetLastResult(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(TraceLines().empty());
}

struct InfoCase {
  const char *name;
  ULONG address;
  const char *faults;
  LONG result;
  ULONG format;
  // Differs from `result` for the device that isn't ready: the driver calls all succeeded, so 0
  // stays recorded while the caller gets ERROR_NOT_READY.
  LONG lastResult;
  Lines trace;
};
std::ostream &operator<<(std::ostream &os, const InfoCase &c) {
  return os << c.name;
}

// The sequence is select, check ready, read format, and it ends at the first step that fails, as
// the shortening traces show. Values are little-endian in the trace: the bytes 01 04 04 00 are the
// format 0x040401.
const InfoCase kInfoCases[] = {
    {"ready EEPROM",
     0xA0,
     "",
     0,
     0x040401,
     0,
     {"set 0x100b a0000000 -> 0x00000000", "get 0x1014 -> 0x00000000 01000000",
      "get 0x1013 -> 0x00000000 01040400"}},
    {"device not ready",
     0x50,
     "",
     ERROR_NOT_READY,
     0,
     0,
     {"set 0x100b 50000000 -> 0x00000000", "get 0x1014 -> 0x00000000 00000000"}},
    {"nothing at the address",
     0x77,
     "",
     static_cast<LONG>(0x8007048F),
     0,
     static_cast<LONG>(0x8007048F),
     {"set 0x100b 77000000 -> 0x00000000", "get 0x1014 -> 0x8007048f"}},
    {"selection fails",
     0xA0,
     "[[device.fault]]\nproperty = 0x100b\n",
     static_cast<LONG>(0x80004005),
     0,
     static_cast<LONG>(0x80004005),
     {"set 0x100b a0000000 -> 0x80004005"}},
    {"format read fails",
     0x88,
     "[[device.fault]]\nproperty = 0x1013\n",
     static_cast<LONG>(0x80004005),
     0,
     static_cast<LONG>(0x80004005),
     {"set 0x100b 88000000 -> 0x00000000", "get 0x1014 -> 0x00000000 01000000",
      "get 0x1013 -> 0x80004005"}},
};

class InfoTest : public SimTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoTest, SelectsChecksReadyAndReadsFormat) {
  const InfoCase &c = GetParam();
  OpenWorld(BoardWorld("", c.faults));
  // A non-zero start value proves that the failing cases set the format to 0 and don't merely
  // leave it alone.
  ULONG format = 0xDEADBEEF;
  EXPECT_EQ(device.GetI2cDeviceInfo(c.address, &format), c.result);
  EXPECT_EQ(format, c.format);
  EXPECT_EQ(device.GetLastResult(), c.lastResult);
  EXPECT_EQ(TraceLines(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(I2c, InfoTest, ::testing::ValuesIn(kInfoCases), [](const auto &info) {
  std::string name;
  for (const char *c = info.param.name; *c; ++c)
    if (isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// The flag is bit 0x20. Clearing it turns 0x21 into 0x01, so the neighbouring bit has to survive.
// The trace shows a read followed by a write, each with its own register selection.
TEST_F(SimTest, EventFlagIsTestedAndCleared) {
  OpenWorld(BoardWorld());
  std::shared_ptr<qvsim::Board> board = qvsim::DeviceBoard(0);
  board->SetRegister(0x0C, 0x21);
  // Querying leaves the flag set, since the call after it still reads 21.
  EXPECT_TRUE(device.QueryStatusFlag());
  ClearTrace();
  EXPECT_TRUE(device.TestAndClearEventFlag());
  EXPECT_EQ(board->Register(0x0C), 0x01);
  EXPECT_EQ(TraceLines(),
            (Lines{"set 0x1005 010c0000 -> 0x00000000", "get 0x1006 -> 0x00000000 21",
                   "set 0x1005 010c0000 -> 0x00000000", "set 0x1006 01 -> 0x00000000"}));
  EXPECT_FALSE(device.TestAndClearEventFlag());
  // A result of 0 separates a flag that is clear from a driver failure, which also returns FALSE.
  EXPECT_EQ(device.GetLastResult(), 0);
  EXPECT_FALSE(device.QueryStatusFlag());
  EXPECT_EQ(device.GetLastResult(), 0);
}

// The flag is set in the register, so both FALSE results can come only from the faults. The second
// fault hits reads alone; as the read fails, no write follows and the register keeps 0x20.
TEST_F(SimTest, StatusTestsReportDriverFailures) {
  OpenWorld(BoardWorld("",
                       "[[device.fault]]\nproperty = 0x1019\n"
                       "[[device.fault]]\ncall = \"get\"\nproperty = 0x1006\n"));
  qvsim::DeviceBoard(0)->SetRegister(0x0C, 0x20);
  EXPECT_FALSE(device.QueryStatusFlag());
  EXPECT_EQ(device.GetLastResult(), static_cast<LONG>(0x80004005));
  EXPECT_FALSE(device.TestAndClearEventFlag());
  EXPECT_EQ(device.GetLastResult(), static_cast<LONG>(0x80004005));
  EXPECT_EQ(qvsim::DeviceBoard(0)->Register(0x0C), 0x20);
}

}  // namespace

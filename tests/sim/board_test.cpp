// The simulated board's answers, property by property.
#include <gtest/gtest.h>

#include "board.h"
#include "trace.h"

namespace qvsim {
namespace {

const int32_t kOk = 0;
// The casts make the failure codes negative, which is what the r < 0 checks in WriteI2c and
// ReadI2c rely on.
const int32_t kInvalidArg = (int32_t)0x80070057;
const int32_t kNotImpl = (int32_t)0x80004001;
const int32_t kPointer = (int32_t)0x80004003;
// Differs from the 0x11 the tests write and from the 0xFF of a blank EEPROM, so a byte overwritten
// by mistake shows up.
const uint8_t kGuard = 0xEE;

// Packs four bytes, lowest first: count 4, sub-address 0xFE, device 0xA0 and mode 1 give
// 0x01A0FE04.
uint32_t I2cDescriptor(uint8_t count, uint8_t sub, uint8_t device, uint8_t mode) {
  return (uint32_t)count | (uint32_t)sub << 8 | (uint32_t)device << 16 | (uint32_t)mode << 24;
}
// Count in the low byte, first register in the next: 3 registers from 0xFF give 0xFF03.
uint32_t RegDescriptor(uint8_t count, uint8_t reg) {
  return (uint32_t)count | (uint32_t)reg << 8;
}

// The board most tests start from: an EEPROM, which they address as 0xA0, a ready device at 0x88
// and one at 0x42 that is present but not ready. The EEPROM starts as all 0xFF, so a test can tell
// a byte that was never written from one that was. Changing a value here changes what many tests
// expect.
DeviceDesc StandardDevice(unsigned eepromSize = 256) {
  DeviceDesc d;
  d.chipId = 19;
  d.chipConfig = 0x58;
  d.eeprom.present = true;
  d.eeprom.size = eepromSize;
  d.eeprom.content.assign(eepromSize, 0xFF);
  I2cDeviceDesc sensor;
  sensor.address = 0x88;
  sensor.format = 0x010201;
  d.i2c.push_back(sensor);
  I2cDeviceDesc sleepy;
  sleepy.address = 0x42;
  sleepy.ready = false;
  d.i2c.push_back(sleepy);
  return d;
}

// Sends the value as four bytes, lowest first, whatever the byte order of the machine running the
// test. It makes exactly one board call, which the tests that count calls depend on.
int32_t SetWord(Board &b, uint32_t id, uint32_t value) {
  uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16),
                      (uint8_t)(value >> 24)};
  return b.Call(true, id, bytes);
}

// The buffer starts at zero and is copied to *value even when the call fails. A failed get that
// fills nothing therefore yields 0, not the caller's earlier value.
int32_t GetWord(Board &b, uint32_t id, uint32_t *value) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  int32_t r = b.Call(false, id, bytes);
  *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | (uint32_t)bytes[3] << 24;
  return r;
}

// A transfer takes two calls: the first sets the descriptor, the second moves the data. The
// descriptor's count must match data.size(), because the board takes the length from the
// descriptor alone. If the first call fails, its code is returned and no data call is made.
int32_t WriteI2c(Board &b, uint32_t descriptor, std::vector<uint8_t> data) {
  int32_t r = SetWord(b, PROP_I2C_ADDRESS, descriptor);
  return r < 0 ? r : b.Call(true, PROP_I2C_DATA, data.data());
}

int32_t ReadI2c(Board &b, uint32_t descriptor, std::vector<uint8_t> *data) {
  int32_t r = SetWord(b, PROP_I2C_ADDRESS, descriptor);
  // Sized from the count in the low byte, and done even if setting the descriptor failed, so a
  // caller that asked for one byte can look at element 0 after an error.
  data->assign(descriptor & 0xFF, 0);
  return r < 0 ? r : b.Call(false, PROP_I2C_DATA, data->data());
}

TEST(Board, AnswersChipNumberConfigurationAndStatus) {
  Board board(StandardDevice(), nullptr);
  struct Case {
    uint32_t id;
    uint32_t expected;
  };
  static const Case kCases[] = {
      {PROP_CHIP_ID, 19}, {PROP_CHIP_CONFIG, 0x58}, {PROP_STATUS_FLAG, 0}};
  for (const Case &c : kCases) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(GetWord(board, c.id, &value), kOk) << std::hex << c.id;
    EXPECT_EQ(value, c.expected) << std::hex << c.id;
  }
  // The status word follows the event flag, bit 0x20 of register 0x0C.
  board.SetRegister(0x0C, 0x20);
  uint32_t status = 0;
  EXPECT_EQ(GetWord(board, PROP_STATUS_FLAG, &status), kOk);
  // The property gives 1, not the register's bit value 0x20.
  EXPECT_EQ(status, 1u);
}

TEST(Board, RefusesUnknownPropertiesWrongDirectionsAndNullData) {
  Board board(StandardDevice(), nullptr);
  struct Case {
    bool set;
    uint32_t id;
    bool nullData;
    int32_t expected;
  };
  // Three kinds of refusal: an unknown property is an invalid argument in both directions, a known
  // one used in the direction it lacks is not implemented, and a null buffer in a supported
  // direction is a pointer error.
  static const Case kCases[] = {
      {false, 0x1234, false, kInvalidArg},
      {true, 0x1234, false, kInvalidArg},
      {false, PROP_REG_INDEX, false, kNotImpl},
      {false, PROP_I2C_ADDRESS, false, kNotImpl},
      {false, PROP_I2C_DEVICE, false, kNotImpl},
      {false, PROP_I2C_FORMAT_SET, false, kNotImpl},
      {true, PROP_CHIP_ID, false, kNotImpl},
      {true, PROP_CHIP_CONFIG, false, kNotImpl},
      {true, PROP_I2C_DEVICE_READY, false, kNotImpl},
      {true, PROP_STATUS_FLAG, false, kNotImpl},
      {false, PROP_CHIP_ID, true, kPointer},
      {true, PROP_REG_INDEX, true, kPointer},
  };
  for (const Case &c : kCases) {
    uint8_t data[4] = {0, 0, 0, 0};
    EXPECT_EQ(board.Call(c.set, c.id, c.nullData ? nullptr : data), c.expected)
        << (c.set ? "set " : "get ") << std::hex << c.id;
  }
}

TEST(Board, RegistersWrapAndGpioPinsReadTheOutputs) {
  Board board(StandardDevice(), nullptr);
  uint8_t three[3] = {1, 2, 3};
  // Three registers starting at 0xFF are 0xFF, 0x00 and 0x01, as the register number wraps after 8
  // bits.
  ASSERT_EQ(SetWord(board, PROP_REG_INDEX, RegDescriptor(3, 0xFF)), kOk);
  ASSERT_EQ(board.Call(true, PROP_REG_DATA, three), kOk);
  EXPECT_EQ(board.Register(0xFF), 1);
  EXPECT_EQ(board.Register(0x00), 2);
  EXPECT_EQ(board.Register(0x01), 3);

  uint8_t outputs = 0x5A, pins = 0x00, read[2] = {0, 0};
  SetWord(board, PROP_REG_INDEX, RegDescriptor(1, 8));
  ASSERT_EQ(board.Call(true, PROP_REG_DATA, &outputs), kOk);
  SetWord(board, PROP_REG_INDEX, RegDescriptor(1, 9));
  ASSERT_EQ(board.Call(true, PROP_REG_DATA, &pins), kOk);  // pins are inputs: ignored
  // One read of two bytes covers registers 8 and 9. Had the write of 0x00 to register 9 been
  // stored, the second byte would be 0x00 and not 0x5A.
  SetWord(board, PROP_REG_INDEX, RegDescriptor(2, 8));
  ASSERT_EQ(board.Call(false, PROP_REG_DATA, read), kOk);
  EXPECT_EQ(read[0], 0x5A);
  EXPECT_EQ(read[1], 0x5A);
}

// A data call moves exactly the descriptor's count of bytes: the bytes after
// them in the caller's buffer stay as they were.
TEST(Board, DataCallsMoveExactlyTheDescriptorCount) {
  struct Case {
    uint32_t descriptorId, dataId, descriptor;
  };
  // Both data paths get a count of zero as well as larger ones, and the device at 0x88 is reached
  // with two different mode bytes.
  static const Case kCases[] = {
      {PROP_REG_INDEX, PROP_REG_DATA, RegDescriptor(0, 0x20)},
      {PROP_REG_INDEX, PROP_REG_DATA, RegDescriptor(1, 0x20)},
      {PROP_REG_INDEX, PROP_REG_DATA, RegDescriptor(5, 0x20)},
      {PROP_I2C_ADDRESS, PROP_I2C_DATA, I2cDescriptor(0, 0x10, 0xA0, 1)},
      {PROP_I2C_ADDRESS, PROP_I2C_DATA, I2cDescriptor(3, 0x10, 0xA0, 1)},
      {PROP_I2C_ADDRESS, PROP_I2C_DATA, I2cDescriptor(4, 0x00, 0x88, 0x10)},
      {PROP_I2C_ADDRESS, PROP_I2C_DATA, I2cDescriptor(2, 0x10, 0x88, 1)},
  };
  for (const Case &c : kCases) {
    Board board(StandardDevice(), nullptr);
    size_t count = c.descriptor & 0xFF;
    // Set once for both the write and the read below, so each data call has to start again at the
    // descriptor's address.
    ASSERT_EQ(SetWord(board, c.descriptorId, c.descriptor), kOk);
    // Exactly sized (a longer read would trip the address sanitizer) ...
    std::vector<uint8_t> out(count, 0x11);
    // With a count of zero a null buffer must be accepted, unlike the null descriptor buffer
    // refused in the test above.
    ASSERT_EQ(board.Call(true, c.dataId, count ? out.data() : nullptr), kOk);
    // ... and a guarded buffer for the read back.
    std::vector<uint8_t> in(count + 4, kGuard);
    ASSERT_EQ(board.Call(false, c.dataId, in.data()), kOk);
    for (size_t i = 0; i < in.size(); ++i)
      EXPECT_EQ(in[i], i < count ? 0x11 : kGuard)
          << "descriptor " << std::hex << c.descriptor << " byte " << i;
  }
}

TEST(Board, EepromAddressesWrapWithinThePart) {
  struct Case {
    unsigned size;
    uint8_t sub;
    uint8_t readSub;          // where the first written byte shows up again
    std::vector<uint8_t> at;  // addresses that hold the 4 written bytes
  };
  // An address counts modulo the part's size. On 128 bytes, 0xFE is 0x7E and 0x80 is 0x00, so the
  // read goes through a different sub-address than the write and must still find the first byte.
  const Case kCases[] = {
      {256, 0xFE, 0xFE, {0xFE, 0xFF, 0x00, 0x01}},
      {128, 0x7E, 0xFE, {0x7E, 0x7F, 0x00, 0x01}},
      {128, 0x80, 0x00, {0x00, 0x01, 0x02, 0x03}},
  };
  for (const Case &c : kCases) {
    Board board(StandardDevice(c.size), nullptr);
    ASSERT_EQ(WriteI2c(board, I2cDescriptor(4, c.sub, 0xA0, 1), {0xA1, 0xB2, 0xC3, 0xD4}), kOk);
    std::vector<uint8_t> eeprom = board.Eeprom();
    ASSERT_EQ(eeprom.size(), c.size);
    // The written bytes rise by 0x11: 0xA1, 0xB2, 0xC3, 0xD4.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(eeprom[c.at[i]], 0xA1 + 0x11 * i) << c.size;
    std::vector<uint8_t> back;
    ASSERT_EQ(ReadI2c(board, I2cDescriptor(1, c.readSub, 0xA0, 1), &back), kOk);
    EXPECT_EQ(back[0], 0xA1) << c.size << " part, sub-address " << (int)c.readSub;
  }
}

TEST(Board, PlainTransfersContinueAtTheAddressPointer) {
  Board board(StandardDevice(), nullptr);
  ASSERT_EQ(WriteI2c(board, I2cDescriptor(2, 0x40, 0xA0, 1), {1, 2}), kOk);
  // Mode 0 ignores the sub-address byte. The write before it began at 0x40 and moved two bytes,
  // which leaves the pointer at 0x42.
  ASSERT_EQ(WriteI2c(board, I2cDescriptor(2, 0x00, 0xA0, 0), {3, 4}), kOk);  // at 0x42
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadI2c(board, I2cDescriptor(0, 0x40, 0xA0, 1), &bytes), kOk);  // only sets 0x40
  // Reads 0x40 to 0x43 and leaves the pointer at 0x44 for the next read.
  ASSERT_EQ(ReadI2c(board, I2cDescriptor(4, 0x00, 0xA0, 0), &bytes), kOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(ReadI2c(board, I2cDescriptor(1, 0x00, 0xA0, 0), &bytes), kOk);
  EXPECT_EQ(bytes[0], 0xFF);  // 0x44, never written
}

// Sub16: byte 1 and byte 3 make the pointer (high, low), byte 0 the count.
TEST(Board, Sub16DescriptorsPointWithBytesOneAndThree) {
  Board board(StandardDevice(), nullptr);
  ASSERT_EQ(WriteI2c(board, I2cDescriptor(3, 0x00, 0x88, 1), {0, 0, 0}), kOk);
  // The descriptor is 0x05881202: count 2, high byte 0x12, device 0x88, low byte 0x05. The pointer
  // is 0x1205, of which the register file uses only the low 8 bits.
  ASSERT_EQ(WriteI2c(board, I2cDescriptor(2, 0x12, 0x88, 0x05), {0x77, 0x66}), kOk);
  std::vector<uint8_t> file;
  ASSERT_TRUE(board.I2cMemory(0x88, &file));
  EXPECT_EQ(file[0x05], 0x77);  // 0x1205 within a 256-byte register file
  EXPECT_EQ(file[0x06], 0x66);
}

TEST(Board, SelectedDeviceAnswersReadinessAndFormat) {
  struct Case {
    uint32_t address;
    int32_t result;
    uint32_t ready, format;
  };
  // The low byte of 0x1A0 is 0xA0, so a board that cut the address to 8 bits would wrongly answer
  // as the EEPROM.
  static const Case kCases[] = {
      {0xA0, kOk, 1, kEepromFormat},  {0x88, kOk, 1, 0x010201},
      {0x42, kOk, 0, 0x010101},        // present, not ready
      {0x50, kResultNoDevice, 0, 0},   // nothing there
      {0x1A0, kResultNoDevice, 0, 0},  // not an 8-bit address
  };
  Board board(StandardDevice(), nullptr);
  for (const Case &c : kCases) {
    // Selecting succeeds even for an address where nothing answers; the error comes from the
    // queries that follow.
    ASSERT_EQ(SetWord(board, PROP_I2C_DEVICE, c.address), kOk);
    uint32_t ready = 0, format = 0;
    EXPECT_EQ(GetWord(board, PROP_I2C_DEVICE_READY, &ready), c.result) << std::hex << c.address;
    EXPECT_EQ(GetWord(board, PROP_I2C_DEVICE_FORMAT, &format), c.result) << std::hex << c.address;
    EXPECT_EQ(ready, c.ready) << std::hex << c.address;
    EXPECT_EQ(format, c.format) << std::hex << c.address;
  }
}

TEST(Board, FormatSetChangesOnlyTheSelectedDevice) {
  Board board(StandardDevice(), nullptr);
  ASSERT_EQ(SetWord(board, PROP_I2C_DEVICE, 0x88), kOk);
  ASSERT_EQ(SetWord(board, PROP_I2C_FORMAT_SET, 0x050402), kOk);
  uint32_t format = 0;
  ASSERT_TRUE(board.I2cFormat(0x88, &format));
  EXPECT_EQ(format, 0x050402u);
  // The EEPROM was not selected, so its format must still be the default one.
  ASSERT_TRUE(board.I2cFormat(0xA0, &format));
  EXPECT_EQ(format, kEepromFormat);
  ASSERT_EQ(SetWord(board, PROP_I2C_DEVICE, 0x50), kOk);
  EXPECT_EQ(SetWord(board, PROP_I2C_FORMAT_SET, 1), kResultNoDevice);
}

TEST(Board, TransfersToAbsentOrUnreadyDevicesFailWithoutEffect) {
  struct Case {
    uint8_t device;
    int32_t result;
  };
  static const Case kCases[] = {{0x50, kResultNoDevice}, {0x42, kResultNotReady}};
  for (const Case &c : kCases) {
    Board board(StandardDevice(), nullptr);
    EXPECT_EQ(WriteI2c(board, I2cDescriptor(1, 0, c.device, 1), {9}), c.result);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadI2c(board, I2cDescriptor(1, 0, c.device, 1), &bytes), c.result);
    EXPECT_EQ(bytes[0], 0) << "a failed read hands back nothing";
  }
  // Readiness applies to the EEPROM too. Its first byte must keep the initial 0xFF after the
  // refused write of 9.
  DeviceDesc unready = StandardDevice();
  unready.eeprom.ready = false;
  Board board(unready, nullptr);
  EXPECT_EQ(WriteI2c(board, I2cDescriptor(1, 0, 0xA0, 1), {9}), kResultNotReady);
  EXPECT_EQ(board.Eeprom()[0], 0xFF);
}

TEST(Board, FaultsFailExactlyTheirMatchingCalls) {
  DeviceDesc desc = StandardDevice();
  // Matches only sets of the I2C data at sub-address 0x10. Only matching calls count: the first is
  // let through, the next two fail, and later ones go through again.
  FaultDesc write;
  write.call = FaultSet;
  write.anyProperty = false;
  write.property = PROP_I2C_DATA;
  write.anySubAddress = false;
  write.subAddress = 0x10;
  write.after = 1;
  write.times = 2;
  write.result = (int32_t)0x80004005;
  FaultDesc chip;
  chip.call = FaultGet;
  chip.anyProperty = false;
  chip.property = PROP_CHIP_ID;
  chip.times = 1;
  chip.result = 0x12345678;  // a success code with no effect
  desc.faults = {write, chip};
  Board board(desc, nullptr);

  struct Step {
    uint8_t sub;
    int32_t result;
  };
  static const Step kSteps[] = {
      {0x14, kOk},                  // another sub-address: not matched, not consumed
      {0x10, kOk},                  // let through: after = 1
      {0x10, (int32_t)0x80004005},  // 1st
      {0x10, (int32_t)0x80004005},  // 2nd
      {0x10, kOk},                  // used up
  };
  // The value rises with each step, failed or not, so every write is distinct: 0x14 receives 0x30,
  // 0x10 first receives 0x31, 0x32 and 0x33 are refused, and the last step writes 0x34.
  uint8_t value = 0x30;
  for (const Step &s : kSteps) {
    EXPECT_EQ(WriteI2c(board, I2cDescriptor(1, s.sub, 0xA0, 1), {value}), s.result)
        << "value " << (int)value;
    ++value;
  }
  std::vector<uint8_t> eeprom = board.Eeprom();
  EXPECT_EQ(eeprom[0x14], 0x30);
  EXPECT_EQ(eeprom[0x10], 0x34) << "the failed writes left nothing behind";

  std::vector<uint8_t> read;  // a read at 0x10 is no set: not matched
  EXPECT_EQ(ReadI2c(board, I2cDescriptor(1, 0x10, 0xA0, 1), &read), kOk);

  uint32_t id = 0xAAAA;
  // The fault's result is handed back unchanged although it isn't negative. The 0 comes from
  // GetWord's cleared buffer, which replaces the 0xAAAA.
  EXPECT_EQ(GetWord(board, PROP_CHIP_ID, &id), 0x12345678);
  EXPECT_EQ(id, 0u) << "a faulted get fills nothing";
  EXPECT_EQ(GetWord(board, PROP_CHIP_ID, &id), kOk);
  EXPECT_EQ(id, 19u);
}

// result = 0 on a set: the part acknowledges the write and keeps nothing of
// it (the bytes already there stay); the fault used up, the next is kept.
TEST(Board, AWriteAcknowledgedButNotStored) {
  DeviceDesc desc = StandardDevice();
  FaultDesc dropped;
  dropped.call = FaultSet;
  dropped.anyProperty = false;
  dropped.property = PROP_I2C_DATA;
  dropped.anySubAddress = false;
  dropped.subAddress = 0x00;
  dropped.result = kOk;
  desc.faults = {dropped};
  Board board(desc, nullptr);
  EXPECT_EQ(WriteI2c(board, I2cDescriptor(4, 0x00, 0xA0, 1), {0x3c, 0x7a, 0x67, 0x95}), kOk);
  EXPECT_EQ(board.Eeprom(), std::vector<uint8_t>(256, 0xFF));
  std::vector<uint8_t> back;
  ASSERT_EQ(ReadI2c(board, I2cDescriptor(4, 0x00, 0xA0, 1), &back), kOk);
  EXPECT_EQ(back, std::vector<uint8_t>(4, 0xFF));
  EXPECT_EQ(WriteI2c(board, I2cDescriptor(4, 0x00, 0xA0, 1), {0x3c, 0x7a, 0x67, 0x95}), kOk);
  EXPECT_EQ(board.Eeprom()[3], 0x95);
}

TEST(Board, FaultWithoutFiltersTakesTheNextCalls) {
  DeviceDesc desc = StandardDevice();
  // With its filters left at their defaults the fault matches sets and gets alike. It is applied
  // before the property is checked: the unknown 0x9999 first gives the fault's code, and
  // kInvalidArg only once both times are used up.
  FaultDesc any;
  any.times = 2;
  any.result = (int32_t)0x8007001F;
  desc.faults = {any};
  Board board(desc, nullptr);
  uint32_t v;
  EXPECT_EQ(SetWord(board, PROP_I2C_DEVICE, 0xA0), (int32_t)0x8007001F);
  EXPECT_EQ(GetWord(board, 0x9999, &v), (int32_t)0x8007001F);
  EXPECT_EQ(GetWord(board, 0x9999, &v), kInvalidArg);
}

TEST(Board, EveryCallAfterUnplugFails) {
  DeviceDesc desc = StandardDevice();
  desc.unplugAfter = 3;
  Board board(desc, nullptr);
  uint32_t v;
  for (int call = 1; call <= 6; ++call)
    EXPECT_EQ(GetWord(board, PROP_CHIP_ID, &v), call <= 3 ? kOk : kResultUnplugged) << call;
  EXPECT_EQ(SetWord(board, PROP_REG_INDEX, 0), kResultUnplugged);
  // Refused calls are counted too: six gets and one set make 7.
  EXPECT_EQ(board.calls(), 7u);
}

TEST(Board, SummaryForThePropertyPage) {
  Board board(StandardDevice(128), nullptr);
  board.SetRegister(8, 0x3C);
  BoardSummary s = board.Summary();
  EXPECT_EQ(s.chipId, 19u);
  EXPECT_EQ(s.chipConfig, 0x58u);
  EXPECT_EQ(s.eepromSize, 128u);
  EXPECT_EQ(s.gpioOutputs, 0x3C);
  // Only the outputs in register 8 were set; the pins follow them.
  EXPECT_EQ(s.gpioPins, 0x3C);
  DeviceDesc bare;
  // A description with nothing filled in reports an EEPROM size of 0.
  EXPECT_EQ(Board(bare, nullptr).Summary().eepromSize, 0u);
}

}  // namespace
}  // namespace qvsim

/*
 * Answers the property calls of a simulated capture board from state held in memory. A transfer
 * takes two calls: a set stores a descriptor word, and the data call after it moves bytes as that
 * word says. Both pass through Call, which holds the board's mutex while it tests for unplugging,
 * then for a matching fault, and only then executes the property and traces the result.
 * Descriptors and the device selection belong to the board, not to a filter, so callers that
 * interleave on one board overwrite each other's.
 */
#include "board.h"

#include <stdio.h>
#include <string.h>

#include "eeprom_store.h"
#include "trace.h"

namespace qvsim {
namespace {

const int32_t kOk = 0;
const int32_t kInvalidArg = (int32_t)0x80070057;  // E_INVALIDARG
const int32_t kNotImpl = (int32_t)0x80004001;     // E_NOTIMPL
const int32_t kPointer = (int32_t)0x80004003;     // E_POINTER
const uint8_t kGpioOutputs = 0x08, kGpioPins = 0x09, kEventRegister = 0x0C, kEventFlag = 0x20;
const size_t kI2cDeviceSize = 256;

enum Direction { GetOnly, SetOnly, GetAndSet };
struct PropertyInfo {
  uint32_t id;
  Direction direction;
  bool data;  // width is the descriptor's count, not 4
};
const int kPropertyCount = 11;
// Execute refuses an id without a row, or a call against its direction, before it touches any
// data. A new property therefore needs a row here as well as its case in Execute.
const PropertyInfo kProperties[] = {
    {PROP_CHIP_CONFIG, GetOnly, false},       {PROP_REG_INDEX, SetOnly, false},
    {PROP_REG_DATA, GetAndSet, true},         {PROP_I2C_ADDRESS, SetOnly, false},
    {PROP_I2C_DATA, GetAndSet, true},         {PROP_I2C_DEVICE, SetOnly, false},
    {PROP_I2C_DEVICE_FORMAT, GetOnly, false}, {PROP_I2C_DEVICE_READY, GetOnly, false},
    {PROP_STATUS_FLAG, GetOnly, false},       {PROP_I2C_FORMAT_SET, SetOnly, false},
    {PROP_CHIP_ID, GetOnly, false},
};
static_assert(sizeof kProperties / sizeof kProperties[0] == kPropertyCount,
              "one entry per property id");

const PropertyInfo *FindProperty(uint32_t id) {
  for (const PropertyInfo &p : kProperties)
    if (p.id == id) return &p;
  return nullptr;
}

// Built byte by byte, so the caller's data needs no alignment. The bytes 04 08 00 00 give 0x0804,
// which as a register descriptor means 4 registers from register 8.
uint32_t LoadWord(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void StoreWord(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Byte 0 is the lowest; n must stay within 0 to 3, since a shift by 32 is undefined. Byte 2 of
// 0x01A01004 is 0xA0.
uint8_t Byte(uint32_t word, int n) {
  return (uint8_t)(word >> (8 * n));
}

// The tag of the board this thread last called, for the Sleep it traces.
// Plain characters, not a std::string: a thread_local with a destructor
// makes the board's DLL delete a thread key as it unloads, which under Wine
// waits forever on a lock that a thread killed by ExitProcess held.
thread_local char t_boardTag[24] = "";

}  // namespace

std::string ThreadBoardTag() {
  return t_boardTag;
}

Board::Board(const DeviceDesc &desc, std::shared_ptr<Trace> trace, std::string tag)
    : trace_(std::move(trace)),
      tag_(std::move(tag)),
      chipId_(desc.chipId),
      chipConfig_(desc.chipConfig),
      unplugAfter_(desc.unplugAfter),
      eepromFile_(desc.eeprom.file),
      faults_(desc.faults) {
  // The EEPROM goes in first because Find returns the first match: a further device described at
  // the same address would be hidden behind it.
  if (desc.eeprom.present)
    i2c_.push_back({kEepromAddress, desc.eeprom.ready, true, kEepromFormat, desc.eeprom.content});
  for (const I2cDeviceDesc &d : desc.i2c)
    i2c_.push_back({d.address, d.ready, false, d.format, std::vector<uint8_t>(kI2cDeviceSize, 0)});
}

int32_t Board::Call(bool set, uint32_t id, void *data) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++calls_;
  uint8_t *bytes = static_cast<uint8_t *>(data);
  // Taken before the call runs, from the descriptor then in force. A null pointer gives width 0,
  // so nothing is copied from it here and the refusal is left to Execute.
  size_t width = bytes ? Width(id) : 0;
  // What a set carried, taken before anything can change the descriptor.
  std::vector<uint8_t> carried;
  if (set) carried.assign(bytes, bytes + width);

  int32_t result;
  bool filled = false;
  // This call is already counted: with unplugAfter_ at 3, calls 1 to 3 are answered and the fourth
  // fails, while 0 sets no limit. Tested before the faults, so a call to an unplugged board uses
  // none of them up.
  if (pulled_ || (unplugAfter_ != 0 && calls_ > unplugAfter_)) {
    result = kResultUnplugged;
  } else if (!TakeFault(set, id, &result)) {
    result = Execute(set, id, bytes, &filled);
  }

  snprintf(t_boardTag, sizeof t_boardTag, "%s", tag_.c_str());
  // Written under the board's lock: the board's lines keep its calls' order.
  if (trace_ && trace_->enabled()) {
    if (set)
      trace_->Write(tag_ + FormatCallLine(true, id, carried.data(), carried.size(), result));
    else
      trace_->Write(tag_ + FormatCallLine(false, id, bytes, filled && result >= 0 ? width : 0, result));
  }
  return result;
}

// For a data property the width follows the last descriptor set, 0 to 255 bytes; an unknown id has
// width 0.
size_t Board::Width(uint32_t id) const {
  const PropertyInfo *p = FindProperty(id);
  if (!p) return 0;
  if (!p->data) return 4;
  return Byte(id == PROP_REG_DATA ? regDescriptor_ : i2cDescriptor_, 0);
}

bool Board::TakeFault(bool set, uint32_t id, int32_t *result) {
  uint8_t mode = Byte(i2cDescriptor_, 3);
  for (FaultDesc &f : faults_) {
    if (f.times == 0) continue;
    if (f.call == FaultGet && set) continue;
    if (f.call == FaultSet && !set) continue;
    if (!f.anyProperty && f.property != id) continue;
    // A fault tied to a sub-address can match only an I2C data call whose descriptor carries one,
    // that is, with a nonzero mode byte.
    if (!f.anySubAddress &&
        (id != PROP_I2C_DATA || mode == 0 || Byte(i2cDescriptor_, 1) != f.subAddress))
      continue;
    // A matching call that is still let through ends the search, so faults later in the list do
    // not count it. With after 2 and times 1, the first two matching calls execute, the third
    // fails and the fourth executes again.
    if (f.after > 0) {
      --f.after;
      return false;
    }
    --f.times;
    *result = f.result;
    return true;
  }
  return false;
}

int32_t Board::Execute(bool set, uint32_t id, uint8_t *data, bool *filled) {
  const PropertyInfo *p = FindProperty(id);
  if (!p) return kInvalidArg;
  if (p->direction == (set ? GetOnly : SetOnly)) return kNotImpl;
  // A null pointer is accepted only for a data call whose descriptor counts 0 bytes, where the
  // loops below never dereference it.
  if (!data && Width(id) > 0) return kPointer;

  if (p->data) {
    if (id == PROP_I2C_DATA) {
      int32_t r = Transfer(set, data);
      *filled = !set && r >= 0;
      return r;
    }
    uint8_t count = Byte(regDescriptor_, 0), first = Byte(regDescriptor_, 1);
    for (unsigned i = 0; i < count; ++i) {
      // The cast to a byte makes the index wrap: a count of 4 from 0xFE touches 0xFE, 0xFF, 0x00
      // and 0x01. A byte meant for register 9 is dropped, yet the set still succeeds.
      uint8_t index = (uint8_t)(first + i);
      if (!set)
        data[i] = ReadRegister(index);
      else if (index != kGpioPins)
        registers_[index] = data[i];
    }
    *filled = !set;
    return kOk;
  }

  if (set) {
    uint32_t value = LoadWord(data);
    switch (id) {
      case PROP_REG_INDEX:
        regDescriptor_ = value;
        return kOk;
      case PROP_I2C_ADDRESS:
        i2cDescriptor_ = value;
        return kOk;
      case PROP_I2C_DEVICE:
        // Kept as a full word and not checked here. Find compares all 32 bits, so 0x1A0 does not
        // reach the device at 0xA0; the failure shows only when readiness or format is asked for
        // or set.
        selected_ = value;
        return kOk;
      case PROP_I2C_FORMAT_SET: {
        I2cDevice *d = Find(selected_);
        if (!d) return kResultNoDevice;
        d->format = value;
        return kOk;
      }
    }
    return kNotImpl;  // unreachable: the table admits no other set
  }

  uint32_t value = 0;
  switch (id) {
    case PROP_CHIP_CONFIG:
      value = chipConfig_;
      break;
    case PROP_CHIP_ID:
      value = chipId_;
      break;
    case PROP_STATUS_FLAG:
      // Reading the status leaves the flag set; it goes only when register 0x0C is written.
      value = (registers_[kEventRegister] & kEventFlag) ? 1 : 0;
      break;
    case PROP_I2C_DEVICE_READY:
    case PROP_I2C_DEVICE_FORMAT: {
      const I2cDevice *d = Find(selected_);
      if (!d) return kResultNoDevice;
      value = id == PROP_I2C_DEVICE_READY ? (d->ready ? 1 : 0) : d->format;
      break;
    }
  }
  StoreWord(data, value);
  *filled = true;
  return kOk;
}

// The device's pointer outlives the call, so a mode 0 transfer continues where the previous one
// stopped.
int32_t Board::Transfer(bool set, uint8_t *data) {
  uint8_t count = Byte(i2cDescriptor_, 0), sub = Byte(i2cDescriptor_, 1);
  uint8_t address = Byte(i2cDescriptor_, 2), mode = Byte(i2cDescriptor_, 3);
  I2cDevice *d = Find(address);
  if (!d) return kResultNoDevice;
  if (!d->ready) return kResultNotReady;
  size_t size = d->memory.size();
  // Mode bytes 0 and 1 never reach the last branch, so they cannot serve as the low byte of a
  // 16-bit address. There, sub 0x12 with mode 0x34 gives 0x1234, which in a 256-byte device is
  // position 0x34.
  if (mode == 1)
    d->pointer = sub % size;
  else if (mode != 0)
    d->pointer = ((size_t)sub << 8 | mode) % size;

  std::vector<uint8_t> before;
  // Taken after the sub-address was applied: a failed save puts the pointer back to where this
  // write began, not to where the previous transfer ended.
  const size_t pointerBefore = d->pointer;
  if (d->eeprom && set) before = d->memory;
  for (unsigned i = 0; i < count; ++i) {
    if (set)
      d->memory[d->pointer] = data[i];
    else
      data[i] = d->memory[d->pointer];
    // In a 256-byte device, 4 bytes from position 254 use 254, 255, 0 and 1 and leave the pointer
    // at 2.
    d->pointer = (d->pointer + 1) % size;
  }
  // Writing the bytes already there touches no file, and without a file name the content lives in
  // memory only. The save runs under the board's mutex, so other calls to this board wait for it.
  if (d->eeprom && set && !eepromFile_.empty() && d->memory != before) {
    std::string why;
    if (!SaveEepromFile(eepromFile_, d->memory, &why)) {
      // The part keeps what its file keeps: a write that was not saved did
      // not happen, and its retry must not find the bytes already there.
      d->memory = std::move(before);
      d->pointer = pointerBefore;
      // Retries fail for the same reason: said once until a save works.
      if (why != lastSaveFault_)
        fprintf(stderr, "qv: the simulated EEPROM was not saved: %s\n", why.c_str());
      lastSaveFault_ = why;
      return kResultWriteFault;
    }
    lastSaveFault_.clear();
  }
  return kOk;
}

// Takes no lock, so the caller must hold mutex_. The pointer stays valid because i2c_ gains
// elements only in the constructor.
Board::I2cDevice *Board::Find(uint32_t address) {
  for (I2cDevice &d : i2c_)
    if (d.address == address) return &d;
  return nullptr;
}

const Board::I2cDevice *Board::Find(uint32_t address) const {
  return const_cast<Board *>(this)->Find(address);
}

// Expects mutex_ to be held already; Register is the form that locks, and calling it from inside
// Call would lock the mutex twice.
uint8_t Board::ReadRegister(uint8_t index) const {
  return registers_[index == kGpioPins ? kGpioOutputs : index];
}

// Waits for a call in progress, which still completes with its own result; the next one fails.
void Board::Pull() {
  std::lock_guard<std::mutex> lock(mutex_);
  pulled_ = true;
}

bool Board::pulled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pulled_;
}

// Reads the state directly, so it counts no call, fires no fault and still answers after Pull. A
// single lock keeps the values from one moment.
BoardSummary Board::Summary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const I2cDevice *eeprom = Find(kEepromAddress);
  unsigned size = eeprom && eeprom->eeprom ? (unsigned)eeprom->memory.size() : 0;
  return {chipId_, chipConfig_, size, ReadRegister(kGpioOutputs), ReadRegister(kGpioPins)};
}

uint64_t Board::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<uint8_t> Board::Eeprom() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const I2cDevice *d = Find(kEepromAddress);
  return d && d->eeprom ? d->memory : std::vector<uint8_t>();
}

uint8_t Board::Register(uint8_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ReadRegister(index);
}

// A value stored at index 9 never shows, since reads of 9 return register 8.
void Board::SetRegister(uint8_t index, uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  registers_[index] = value;
}

// Without a device at the address, *memory is left as it was.
bool Board::I2cMemory(uint8_t address, std::vector<uint8_t> *memory) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const I2cDevice *d = Find(address);
  if (d) *memory = d->memory;
  return d != nullptr;
}

bool Board::I2cFormat(uint8_t address, uint32_t *format) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const I2cDevice *d = Find(address);
  if (d) *format = d->format;
  return d != nullptr;
}

}  // namespace qvsim

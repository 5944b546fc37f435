// An EepromPort that tells the terminal how far a transfer has come, one
// word range at a time, and passes every call on unchanged until an
// interrupt comes (interrupts.h): from then on every transfer fails at once,
// without a pause, so the board in hand ends quickly with its lines written.
#pragma once

#include <string>

#include "eeprom_port.h"
#include "tool_output.h"

class ProgressPort final : public EepromPort {
 public:
  ProgressPort(EepromPort &inner, ToolOutput &out) : inner_(inner), out_(out) {}
  void Stage(const std::string &what) { stage_ = what; }
  // In a gang: the board's slot on the shared progress line instead.
  void Slot(size_t slot) {
    slot_ = slot;
    inGang_ = true;
  }
  // Nothing shown (the station draws its ports itself).
  void Quiet() { quiet_ = true; }
  int wordsWritten() const { return written_; }

  long QueryEeprom() override { return inner_.QueryEeprom(); }
  bool ReadWord(uint32_t sub, uint8_t *word) override;
  bool WriteWord(uint32_t sub, const uint8_t *word) override;
  bool ReadChipId(uint32_t *value) override { return inner_.ReadChipId(value); }
  bool ReadChipConfig(uint32_t *value) override { return inner_.ReadChipConfig(value); }
  void Pause() override;

 private:
  void Show(const char *verb, uint32_t sub);
  EepromPort &inner_;
  ToolOutput &out_;
  std::string stage_;
  size_t slot_ = 0;
  bool inGang_ = false;
  bool quiet_ = false;
  int written_ = 0;
};

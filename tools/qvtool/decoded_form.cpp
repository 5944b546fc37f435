/*
 * Converts a configuration image to and from a TOML document and names the fields at a byte
 * offset. The table kFields drives all three: DecodeImage reads rows with FieldValue, Encode
 * writes them with ApplyField, and FieldAt searches them. Strings, OEM data and the string area
 * have code of their own. Encoding starts from zeros and runs in a fixed order, fields, audio
 * path, OEM data, strings, because later steps use lengths and codes set by earlier ones.
 * DecodeImage encodes its own result again to find out whether the texts alone reproduce the
 * bytes.
 */
#include "decoded_form.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ansi_strings.h"
#include "hex_text.h"
#include "selection_tables.h"
#include "string_area.h"
#include "text_codepage.h"

namespace {

// A new kind needs its case in both FieldValue and ApplyField, and FieldAt must know whether its
// mask says which bits it owns.
enum class Kind {
  Number,    // the bits of mask in a 1, 2 or 4-byte little-endian field, in place
  Flag,      // one bit: true/false
  YesNo,     // one bit: "Yes"/"No", as the dialog's radio pairs
  Choice,    // the bits of mask by name (or the value when it has none)
  Table,     // a one-byte code by its selection-table name (or the code)
  ByteList,  // separate bytes as an array, in the dialog's order
  HexBytes,  // a fixed run of bytes as hex text
};

// The value is the bits as they lie in the byte, not shifted down.
struct Choice {
  const char *name;
  uint32_t value;
};

static const Choice kPowerChoices[] = {
    {"500 mA", 0}, {"400 mA", 1}, {"300 mA", 2}, {"200 mA", 3}};
// "Others" stands for neither bit. A value that no row names, such as both bits together, is
// written as a number.
static const Choice kStandardChoices[] = {
    {"Sony MTS", kInputSonyMts}, {"Sony EIA-J", kInputSonyEiaj}, {"Others", 0}};

// One row of the form. The kind decides which members count: choices for Choice, table for Table,
// list for ByteList; the macros below fill the rest with zeros. Offsets count from the start of
// the image.
struct Field {
  const char *section;
  const char *key;
  Kind kind;
  uint8_t offset;
  uint8_t width;  // Number, Flag, YesNo, Choice: bytes; HexBytes: length
  // The bits the row owns, in place. Rows that share a byte have separate masks, which lets
  // ApplyField write one without disturbing another.
  uint32_t mask;
  const Choice *choices;
  size_t choiceCount;
  const SelectionTable *table;
  // The order is that of the dialog, not of the bytes: "Florescent" lists 69, 68, 67 for R, G, B.
  uint8_t list[4];  // ByteList offsets
  const char *comment;
};

constexpr const char kTop[] = "";
constexpr const char kBoard[] = "Board Configurations";
constexpr const char kDriver[] = "Driver Configurations";
constexpr const char kDefaults[] = "Driver Defaults";
constexpr const char kGains[] = "RGB Gains and Dead Pixels - For Sensor Only";
constexpr const char kSize[] = "EPROM Size";
constexpr const char kReserved[] = "Reserved";
constexpr const char kStringArea[] = "String Area";

// Indexed by the value of StringKind, so the order must follow that enum.
constexpr const char kStringKeys[kStringKindCount][16] = {"Vendor String", "Product String",
                                                          "Serial Number"};
constexpr const char kOemDataKey[] = "OEM Reserved Data";
constexpr const char kAudioPathKey[] = "USB audio path";
constexpr const char kMapKey[] = "stringMap bits 0-5";
constexpr const char kAreaBytesKey[] = "Bytes";
// Slots are numbered from 1, so slot s has its key at s - 1.
constexpr const char kSlotKeys[kStringSlotCount][8] = {"Slot 1", "Slot 2", "Slot 3"};

#define N(sec, key, off, w, mask, comment) \
  {sec, key, Kind::Number, off, w, mask, nullptr, 0, nullptr, {0, 0, 0, 0}, comment}
#define F(sec, key, off, bit) {sec, key, Kind::Flag, off, 1, bit, nullptr, 0, nullptr, {0, 0, 0, 0}, nullptr}
#define YN(sec, key, off, bit) \
  {sec, key, Kind::YesNo, off, 1, bit, nullptr, 0, nullptr, {0, 0, 0, 0}, nullptr}
#define C(sec, key, off, mask, choices)                                                     \
  {sec, key, Kind::Choice, off, 1, mask, choices, sizeof(choices) / sizeof(choices[0]), nullptr, \
   {0, 0, 0, 0}, nullptr}
#define T(sec, key, off, table) {sec, key, Kind::Table, off, 1, 0xFF, nullptr, 0, &table, {0, 0, 0, 0}, nullptr}
// The number of bytes goes into width; unused places of a shorter list are 0 and are not read.
#define L(sec, key, a, b, c, d, n, comment) \
  {sec, key, Kind::ByteList, 0, n, 0, nullptr, 0, nullptr, {a, b, c, d}, comment}
#define H(sec, key, off, len, comment) \
  {sec, key, Kind::HexBytes, off, len, 0, nullptr, 0, nullptr, {0, 0, 0, 0}, comment}

// In the order of the dialog, group by group; the strings go with the top
// group, the OEM reserved data with the sizes.
static const Field kFields[] = {
    N(kTop, "Signature", 0, 4, 0xFFFFFFFFu, "0x95677a3c when the image is valid"),
    N(kTop, "Vendor ID", 4, 2, 0xFFFF, nullptr),
    N(kTop, "Product ID", 6, 2, 0xFFFF, nullptr),

    YN(kBoard, "Self Power Capable", 8, kUsbSelfPowered),
    YN(kBoard, "Remote Wakeup Capable", 8, kUsbRemoteWakeup),
    C(kBoard, "USB Max Power", 8, kUsbPowerMask, kPowerChoices),
    T(kBoard, "USB Audio", 34, UsbAudioTable),
    T(kBoard, "Ext Audio", 35, ExtAudioTable),
    F(kBoard, "Sensor", 32, 0x01),
    F(kBoard, "Video Decoder", 32, 0x02),
    F(kBoard, "Composite", 11, kInputComposite),
    F(kBoard, "S-Video", 11, kInputSVideo),
    F(kBoard, "TV Tuner", 32, 0x04),
    T(kBoard, "Tuner", 10, TunerTable),
    F(kBoard, "Audio Decoder", 32, 0x08),
    C(kBoard, "Audio Standard", 11, kInputSonyMts | kInputSonyEiaj, kStandardChoices),
    F(kBoard, "Oem 0, 1, 2, 3", 32, 0x10),
    L(kBoard, "I2C", 24, 25, 26, 27, 4, "OEM devices 0, 1, 2, 3"),
    L(kBoard, "Type", 28, 29, 30, 31, 4, "OEM devices 0, 1, 2, 3"),

    F(kDriver, "Decoder 704x480/576 Enabled", 20, 0x10),
    F(kDriver, "Strict I2C Access Enabled", 20, 0x01),
    F(kDriver, "Square Pixel Mode Enabled", 20, 0x02),
    F(kDriver, "Sensor 640x480 Enabled (USB 1.x)", 20, 0x80),
    F(kDriver, "Auto Fixup Video Standard Enabled", 20, 0x08),
    F(kDriver, "Driver Controls End-of-TV-Tuning", 20, 0x20),
    F(kDriver, "Blackout Screen during Video Switching", 20, 0x04),
    F(kDriver, "Preset TV Channel State during Setup", 20, 0x40),

    N(kDefaults, "Brightness", 53, 1, 0xFF, "00 - ff"),
    N(kDefaults, "Contrast", 52, 1, 0xFF, "00 - 3f"),
    N(kDefaults, "Hue", 51, 1, 0xFF, "00 - 7f"),
    N(kDefaults, "Saturation", 50, 1, 0xFF, "00 - 3f"),
    N(kDefaults, "Sharpness", 54, 1, 0xFF, "00 - 0f"),
    N(kDefaults, "Gamma", 55, 1, 0xFF, "00 - 3f"),
    N(kDefaults, "Line Frequency", 60, 1, 0xFF, "0=60Hz, 1=50Hz"),
    N(kDefaults, "Video Standard", 56, 1, 0xFF, "1=NTSC_M, 10=PAL_B"),
    N(kDefaults, "Deinterlace", 57, 1, 0xFF, "1=Weave, 2=Bob"),
    N(kDefaults, "Image Mask", 58, 1, 0xFF, "# of Lines to Mask out"),
    N(kDefaults, "Mask Color", 59, 1, 0xFF, "0=Gray, 1=Black"),

    L(kGains, "Florescent", 69, 68, 67, 0, 3, "R, G, B"),
    L(kGains, "Incandescent", 72, 71, 70, 0, 3, "R, G, B"),
    L(kGains, "Day Light", 75, 74, 73, 0, 3, "R, G, B"),
    H(kGains, "Sensor Defects", 76, 30, nullptr),

    N(kSize, "OEM Rsvd", 33, 1, 0xFF, "even; room kept before the strings"),

    N(kReserved, "usbFlags bits 6-15", 8, 2, 0xFFC0, nullptr),
    N(kReserved, "inputFlags bits 4-7", 11, 1, 0xF0, nullptr),
    N(kReserved, "stringMap bits 6-7", 18, 1, kStringMapReserved, nullptr),
    N(kReserved, "reserved19", 19, 1, 0xFF, nullptr),
    N(kReserved, "driverFlags bits 8-31", 20, 4, 0xFFFFFF00u, nullptr),
    N(kReserved, "boardDevices bits 5-7", 32, 1, 0xE0, nullptr),
    H(kReserved, "reserved36", 36, 14, nullptr),
    H(kReserved, "reserved61", 61, 6, nullptr),
};
#undef N
#undef F
#undef YN
#undef C
#undef T
#undef L
#undef H

// The tables DecodeImage always makes, in the order written. The string area is left out because
// it appears only when needed; EncodeGiven accepts its name separately.
static const char *const kSections[] = {kTop, kBoard, kDriver, kDefaults, kGains, kSize, kReserved};

// Starts from the highest byte: 34 12 with width 2 gives 0x1234.
uint32_t ReadLe(const uint8_t *p, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void WriteLe(uint8_t *p, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string HexText(const uint8_t *bytes, size_t n) {
  std::string out;
  // Room for the separating blank, two digits and the null.
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%s%02x", i ? " " : "", bytes[i]);
    out += b;
  }
  return out;
}

// Blanks may stand between bytes but not inside one: "0a0b" and "0a 0b" are the same two bytes, "0
// a" is refused. An empty text is valid and gives no bytes; callers check the length.
bool ParseHexBytes(const std::string &text, std::vector<uint8_t> *out) {
  out->clear();
  // The first digit of a byte waiting for its second; -1 when none waits.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) return false;  // a lone digit
      continue;
    }
    const int v = HexDigitValue(c);
    if (v < 0) return false;
    if (high < 0) {
      high = v;
    } else {
      out->push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  // A digit still waiting at the end means an odd number of them.
  return high < 0;
}

// The length byte comes from the image and may exceed the payload; cutting it here keeps the
// copies and subtractions that use it within bounds.
size_t OemSpan(const ConfigImage &img) {
  return img.oemDataLength < kPayloadSize ? img.oemDataLength : kPayloadSize;
}

// Gives the first table of that name, or appends an empty one, so the order of first calls is the
// order of the document.
TomlTable &TableNamed(TomlDoc &doc, const char *name) {
  for (TomlTable &t : doc.tables) {
    if (t.name == name) return t;
  }
  doc.tables.emplace_back();
  doc.tables.back().name = name;
  return doc.tables.back();
}

void Add(TomlTable &table, const char *key, TomlValue value, const char *comment = nullptr) {
  TomlEntry e;
  e.key = key;
  e.value = value;
  if (comment != nullptr) e.comment = comment;
  table.entries.push_back(e);
}

TomlValue FieldValue(const Field &f, const uint8_t *bytes) {
  switch (f.kind) {
    case Kind::Number:
      // The value is masked but not shifted: in "usbFlags bits 6-15", bit 6 shows as 0x40.
      // ApplyField expects the same form.
      return TomlInt(ReadLe(bytes + f.offset, f.width) & f.mask);
    case Kind::Flag:
      return TomlBool((bytes[f.offset] & f.mask) != 0);
    case Kind::YesNo:
      return TomlString((bytes[f.offset] & f.mask) ? "Yes" : "No");
    case Kind::Choice: {
      const uint32_t v = bytes[f.offset] & f.mask;
      for (size_t i = 0; i < f.choiceCount; ++i) {
        if (f.choices[i].value == v) return TomlString(f.choices[i].name);
      }
      // No name for these bits: the number keeps them, and ApplyField takes it back.
      return TomlInt(v);
    }
    case Kind::Table: {
      bool found = false;
      const uint8_t row = FindRowByCode(*f.table, bytes[f.offset], &found);
      // A code the table lacks is kept as a number, so an unusual image can still be written back
      // unchanged.
      return found ? TomlString(f.table->rows[row].name) : TomlInt(bytes[f.offset]);
    }
    case Kind::ByteList: {
      std::vector<uint64_t> values;
      for (int i = 0; i < f.width; ++i) values.push_back(bytes[f.list[i]]);
      return TomlArray(values);
    }
    case Kind::HexBytes:
      return TomlString(HexText(bytes + f.offset, f.width));
  }
  return TomlValue();
}

// The USB audio path bits that choosing the image's USB audio code would set.
uint16_t ImpliedAudioPath(const ConfigImage &img) {
  bool found = false;
  const uint8_t row = FindRowByCode(UsbAudioTable, img.usbAudioType, &found);
  // An unknown audio code implies no path bits.
  return found ? UsbAudioTable.rows[row].usbFlags : 0;
}

struct Failure {
  int line;
  std::string what;
};

// Returns false so that a caller can record the reason and leave in one statement.
bool Fail(Failure *f, int line, const std::string &key, const std::string &what) {
  f->line = line;
  f->what = "\"" + key + "\": " + what;
  return false;
}

// Writes one value into the image, or says why it cannot. Flags, Yes/No pairs and choices only set
// bits and do not clear them, so the image must start as zeros, as EncodeGiven leaves it.
bool ApplyField(const Field &f, const TomlValue &v, uint8_t *bytes, Failure *fail) {
  const std::string key = f.key;
  switch (f.kind) {
    case Kind::Number: {
      if (v.kind != TomlValue::Integer) return Fail(fail, v.line, key, "a number was expected");
      // Bits outside the mask are refused, not dropped: with mask 0xF0, 0x30 is taken and 0x31 is
      // an error.
      if (v.integer & ~static_cast<uint64_t>(f.mask)) {
        char range[64];
        std::snprintf(range, sizeof range, "0x%llx does not fit (bits 0x%x)",
                      static_cast<unsigned long long>(v.integer), static_cast<unsigned>(f.mask));
        return Fail(fail, v.line, key, range);
      }
      const uint32_t old = ReadLe(bytes + f.offset, f.width);
      // The other bits of the field are kept, as they belong to other rows: "driverFlags bits
      // 8-31" spans four bytes but must leave the flags in the first one alone.
      WriteLe(bytes + f.offset, f.width, (old & ~f.mask) | static_cast<uint32_t>(v.integer));
      return true;
    }
    case Kind::Flag:
      if (v.kind != TomlValue::Boolean) return Fail(fail, v.line, key, "true or false was expected");
      if (v.boolean) bytes[f.offset] = static_cast<uint8_t>(bytes[f.offset] | f.mask);
      return true;
    case Kind::YesNo:
      if (v.kind != TomlValue::String || (v.text != "Yes" && v.text != "No")) {
        return Fail(fail, v.line, key, "\"Yes\" or \"No\" was expected");
      }
      if (v.text == "Yes") bytes[f.offset] = static_cast<uint8_t>(bytes[f.offset] | f.mask);
      return true;
    case Kind::Choice: {
      uint32_t value = 0;
      bool ok = false;
      if (v.kind == TomlValue::String) {
        for (size_t i = 0; i < f.choiceCount; ++i) {
          if (v.text == f.choices[i].name) {
            value = f.choices[i].value;
            ok = true;
          }
        }
      } else if (v.kind == TomlValue::Integer && (v.integer & ~static_cast<uint64_t>(f.mask)) == 0) {
        // The form FieldValue writes for a value without a name.
        value = static_cast<uint32_t>(v.integer);
        ok = true;
      }
      if (!ok) {
        std::string names;
        for (size_t i = 0; i < f.choiceCount; ++i) names += std::string(i ? ", " : "") + "\"" + f.choices[i].name + "\"";
        return Fail(fail, v.line, key, "one of " + names + " was expected");
      }
      bytes[f.offset] = static_cast<uint8_t>(bytes[f.offset] | value);
      return true;
    }
    case Kind::Table: {
      // Any code that fits a byte is accepted as a number, in the table or not.
      if (v.kind == TomlValue::Integer && v.integer <= 0xFF) {
        bytes[f.offset] = static_cast<uint8_t>(v.integer);
        return true;
      }
      if (v.kind == TomlValue::String) {
        for (size_t r = 0; r < f.table->count; ++r) {
          if (v.text == f.table->rows[r].name) {
            bytes[f.offset] = f.table->rows[r].code;
            return true;
          }
        }
        return Fail(fail, v.line, key, "\"" + v.text + "\" is not in the table");
      }
      return Fail(fail, v.line, key, "a table name or a code 0x00-0xff was expected");
    }
    case Kind::ByteList:
      // The count must match exactly, since a shorter array would leave it open which bytes were
      // meant.
      if (v.kind != TomlValue::IntegerArray || v.array.size() != f.width) {
        return Fail(fail, v.line, key, "an array of " + std::to_string(f.width) + " bytes was expected");
      }
      for (int i = 0; i < f.width; ++i) {
        if (v.array[i] > 0xFF) return Fail(fail, v.line, key, "each value must be a byte");
        bytes[f.list[i]] = static_cast<uint8_t>(v.array[i]);
      }
      return true;
    case Kind::HexBytes: {
      std::vector<uint8_t> raw;
      if (v.kind != TomlValue::String || !ParseHexBytes(v.text, &raw) || raw.size() != f.width) {
        return Fail(fail, v.line, key, std::to_string(f.width) + " bytes in hex were expected");
      }
      if (!raw.empty()) std::memcpy(bytes + f.offset, raw.data(), raw.size());
      return true;
    }
  }
  return true;
}

// A null table counts as one without the key, so callers need not test for a missing section
// first.
const TomlEntry *Find(const TomlTable *table, const char *key) {
  if (table == nullptr) return nullptr;
  for (const TomlEntry &e : table->entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// Tells whether some step of the encoder reads this key. A misspelt key would otherwise be passed
// over in silence, so a key handled outside kFields has to be listed here as well.
bool KnownKey(const std::string &section, const std::string &key) {
  for (const Field &f : kFields) {
    if (section == f.section && key == f.key) return true;
  }
  if (section == kTop) {
    for (const auto &k : kStringKeys) {
      if (key == k) return true;
    }
  }
  if (section == kSize && key == kOemDataKey) return true;
  if (section == kReserved && key == kAudioPathKey) return true;
  if (section == kStringArea) {
    if (key == kMapKey || key == kAreaBytesKey) return true;
    for (const auto &k : kSlotKeys) {
      if (key == k) return true;
    }
  }
  return false;
}

// Numbers in the decoded form are hexadecimal, as the dialog shows them and as
// the decoder writes them; TOML reads a bare 10 as ten. A decimal integer
// that reads differently in hex (10 and above) is refused rather than taken
// as ten; 0 to 9, and the explicit 0o and 0b forms, mean the same either way.
bool HexWritten(const TomlEntry &e, Failure *fail) {
  auto ambiguous = [](uint64_t v, IntegerForm form) { return form == IntegerForm::Decimal && v > 9; };
  bool bad = e.value.kind == TomlValue::Integer && ambiguous(e.value.integer, e.value.form);
  uint64_t shown = e.value.integer;
  // Stops at the first ambiguous element and leaves it in shown for the message.
  for (size_t i = 0; !bad && e.value.kind == TomlValue::IntegerArray && i < e.value.array.size(); ++i) {
    // An element with no recorded form passes as hexadecimal.
    const IntegerForm form = i < e.value.arrayForms.size() ? e.value.arrayForms[i] : IntegerForm::Hexadecimal;
    bad = ambiguous(e.value.array[i], form);
    shown = e.value.array[i];
  }
  if (!bad) return true;
  char hex[24];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(shown));
  const std::string decimal = std::to_string(shown);
  // The message gives both readings: a bare 26 is answered with "write 0x26, or 0x1a for 26".
  return Fail(fail, e.value.line, e.key,
              decimal + " is written in decimal; numbers here are hexadecimal: write 0x" + decimal + ", or " +
                  hex + " for " + decimal);
}

// Builds the image from the keys that are present and leaves the missing ones to Encode. Names and
// number forms are checked for the whole document first, then the values are applied in the order
// of kFields, so the order of keys in the file does not change the result.
bool EncodeGiven(const TomlDoc &doc, ConfigImage &img, Failure *fail) {
  // ApplyField sets bits without clearing them, so the image has to start empty.
  std::memset(&img, 0, sizeof img);
  uint8_t *bytes = ImageBytes(img);
  const TomlTable *area = nullptr;
  for (const TomlTable &t : doc.tables) {
    bool known = t.name == kStringArea;
    for (const char *s : kSections) known = known || t.name == s;
    if (!known) {
      fail->line = t.line;
      fail->what = "unknown table [" + t.name + "]";
      return false;
    }
    if (t.name == kStringArea) area = &t;
    for (const TomlEntry &e : t.entries) {
      if (!KnownKey(t.name, e.key)) {
        return Fail(fail, e.value.line, e.key,
                    t.name.empty() ? "unknown key" : "unknown key in [" + t.name + "]");
      }
      if (!HexWritten(e, fail)) return false;
    }
  }
  // Null when the document has no such table, which Find accepts.
  auto table = [&](const char *name) -> const TomlTable * {
    for (const TomlTable &t : doc.tables) {
      if (t.name == name) return &t;
    }
    return nullptr;
  };

  for (const Field &f : kFields) {
    if (const TomlEntry *e = Find(table(f.section), f.key)) {
      if (!ApplyField(f, e->value, bytes, fail)) return false;
    }
  }
  // Worked out after the loop, as it looks up the USB Audio code the loop has just written.
  uint16_t path = ImpliedAudioPath(img);
  // An explicit path replaces the implied one; DecodeImage writes it for images where the two
  // differ.
  if (const TomlEntry *e = Find(table(kReserved), kAudioPathKey)) {
    if (e->value.kind != TomlValue::Integer || (e->value.integer & ~uint64_t{kUsbAudioPathMask})) {
      return Fail(fail, e->value.line, e->key, "0x00, 0x10, 0x20 or 0x30 was expected");
    }
    path = static_cast<uint16_t>(e->value.integer);
  }
  // Added to the flags already set from the fields of that byte, none of whose masks covers the
  // path bits.
  SetUsbFlags(img, static_cast<uint16_t>(GetUsbFlags(img) | path));

  // Read after the fields, because the "OEM Rsvd" row gives the length.
  const size_t oemSpan = OemSpan(img);
  if (const TomlEntry *e = Find(table(kSize), kOemDataKey)) {
    std::vector<uint8_t> raw;
    if (e->value.kind != TomlValue::String || !ParseHexBytes(e->value.text, &raw)) {
      return Fail(fail, e->value.line, e->key, "bytes in hex were expected");
    }
    // Fewer bytes than reserved are accepted and the rest stays zero: with "OEM Rsvd" 0x10, up to
    // 16 bytes may be given.
    if (raw.size() > oemSpan) {
      return Fail(fail, e->value.line, e->key, "more bytes than \"OEM Rsvd\" reserves");
    }
    // An empty vector's data() may be null, which memcpy must not be given even for no bytes.
    if (!raw.empty()) std::memcpy(img.payload, raw.data(), raw.size());
  }

  std::string texts[kStringKindCount];
  int textLines[kStringKindCount] = {0, 0, 0};
  bool given[kStringKindCount] = {false, false, false};
  // The texts are checked and converted first and placed later, since placing depends on whether
  // the document has a string area.
  for (int k = 0; k < kStringKindCount; ++k) {
    if (const TomlEntry *e = Find(table(kTop), kStringKeys[k])) {
      if (e->value.kind != TomlValue::String) {
        return Fail(fail, e->value.line, e->key, "a string was expected");
      }
      // A character the code page cannot carry would be stored as '?'.
      const std::string lost = FirstUncarried(e->value.text);
      if (!lost.empty()) {
        return Fail(fail, e->value.line, e->key, "\"" + lost + "\" cannot be stored in this system's code page");
      }
      texts[k] = Utf8ToAnsi(e->value.text);
      textLines[k] = e->value.line;
      // Tells a key that is there with an empty text from a key that is missing.
      given[k] = true;
      if (texts[k].size() > kAnsiTextBytes) {
        return Fail(fail, e->value.line, e->key, "longer than the dialog's 259 bytes");
      }
    }
  }

  ImageSizes sizes = {};
  // Brings sizes in line with the OEM length before PlaceAnsiString is given them.
  SetOemLengthValues(img, sizes, kSizesTotal, img.oemDataLength);
  // With a string area in the document, its map, slots and bytes are restored as written, and the
  // texts serve only to change them.
  if (area != nullptr) {
    if (const TomlEntry *e = Find(area, kMapKey)) {
      if (e->value.kind != TomlValue::Integer || e->value.integer > 0x3F) {
        return Fail(fail, e->value.line, e->key, "a number 0x00-0x3f was expected");
      }
      // Added to the reserved bits 6-7, which the loop over the fields has already put in the same
      // byte.
      img.stringMap = static_cast<uint8_t>(img.stringMap | e->value.integer);
    }
    for (int s = 1; s <= kStringSlotCount; ++s) {
      if (const TomlEntry *e = Find(area, kSlotKeys[s - 1])) {
        if (e->value.kind != TomlValue::IntegerArray || e->value.array.size() != 2 ||
            e->value.array[0] > 0xFF || e->value.array[1] > 0xFF) {
          return Fail(fail, e->value.line, e->key, "[offset, length] (two bytes) was expected");
        }
        SetSlot(img, s, static_cast<uint8_t>(e->value.array[0]), static_cast<uint8_t>(e->value.array[1]));
      }
    }
    if (const TomlEntry *e = Find(area, kAreaBytesKey)) {
      std::vector<uint8_t> raw;
      // The area is what the OEM data leaves of the payload.
      const size_t room = kPayloadSize - oemSpan;
      if (e->value.kind != TomlValue::String || !ParseHexBytes(e->value.text, &raw) || raw.size() > room) {
        return Fail(fail, e->value.line, e->key,
                    "at most " + std::to_string(room) + " bytes in hex were expected");
      }
      if (!raw.empty()) std::memcpy(img.payload + oemSpan, raw.data(), raw.size());
    }
    // The slots and bytes have changed since sizes was first filled, so it is worked out anew
    // before a text is placed.
    SetOemLengthValues(img, sizes, kSizesTotal, img.oemDataLength);
    // Only a text that differs from what the area holds is placed again.
    for (int k = 0; k < kStringKindCount; ++k) {
      const StringKind kind = static_cast<StringKind>(k);
      // A text left as decoded matches its slot and is skipped, which keeps an unusual layout
      // intact; an edited one is placed by the normal rules.
      if (!given[k] || texts[k] == SlotAnsiText(img, KindSlot(img, kind))) continue;
      // The units placed must equal the units of the whole text; a smaller count means it was cut,
      // which is an error here.
      if (PlaceAnsiString(img, sizes, kind, texts[k].c_str()) != AnsiTextUnits(texts[k].c_str())) {
        return Fail(fail, textLines[k], kStringKeys[k], "the text does not fit in the string area");
      }
    }
    return true;
  }
  for (int k = 0; k < kStringKindCount; ++k) {
    // An empty text needs no place in the area.
    if (texts[k].empty()) continue;
    if (PlaceAnsiString(img, sizes, static_cast<StringKind>(k), texts[k].c_str()) !=
        AnsiTextUnits(texts[k].c_str())) {
      return Fail(fail, textLines[k], kStringKeys[k], "the text does not fit in the string area");
    }
  }
  return true;
}

// Every field the dialog shows must be there: a deleted key would be 0 and
// could still pass the checks ("Vendor ID" 0x0000). Told after what is wrong
// in the keys that are there, at the table where the key belongs.
bool Encode(const TomlDoc &doc, ConfigImage &img, Failure *fail) {
  if (!EncodeGiven(doc, img, fail)) return false;
  auto table = [&](const char *name) -> const TomlTable * {
    for (const TomlTable &t : doc.tables) {
      if (t.name == name) return &t;
    }
    return nullptr;
  };
  for (const Field &f : kFields) {
    const TomlTable *in = table(f.section);
    if (Find(in, f.key) != nullptr) continue;
    // A missing table has no line of its own, so 0 is reported.
    return Fail(fail, in != nullptr ? in->line : 0, f.key,
                std::string("missing") + (*f.section ? std::string(" from [") + f.section + "]" : std::string()));
  }
  for (const char *key : kStringKeys) {
    // The strings are required as well, though their text may be empty.
    if (Find(table(kTop), key) == nullptr) return Fail(fail, 0, key, "missing");
  }
  return true;
}

}  // namespace

// Gives the document for an image, whether or not the image would pass validation: values without
// a name become numbers and bits no dialog field covers go to the reserved section. The last step
// tests the result by encoding it.
TomlDoc DecodeImage(const ConfigImage &img) {
  const uint8_t *bytes = ImageBytes(img);
  TomlDoc doc;
  doc.heading =
      "# QV configuration EEPROM image, decoded by qvtool. Numbers are hexadecimal\n"
      "# as in the dialog; 'qvtool image encode' turns this back into the 256 bytes.\n";
  doc.tables.emplace_back();
  // Makes the sections up front, so their order is that of kSections whatever order the rows come
  // in.
  for (const char *s : kSections) TableNamed(doc, s);
  for (const Field &f : kFields) {
    TomlTable &t = TableNamed(doc, f.section);
    Add(t, f.key, FieldValue(f, bytes), f.comment);
    // Picks out the "Product ID" row, the only number at offset 6, so the strings are written
    // right after it.
    if (f.offset == 6 && f.kind == Kind::Number) {  // the strings follow the IDs
      for (int k = 0; k < kStringKindCount; ++k) {
        Add(t, kStringKeys[k],
            TomlString(AnsiToUtf8(SlotAnsiText(img, KindSlot(img, static_cast<StringKind>(k))))));
      }
    }
  }
  // SetOemLengthValues takes an image it may change, so it works on a copy and only the sizes are
  // used.
  ConfigImage sized = img;
  ImageSizes sizes = {};
  SetOemLengthValues(sized, sizes, kSizesTotal, img.oemDataLength);
  char sizeNote[64];
  // The sizes are in hexadecimal like the rest of the form: 100 is the 256 bytes of the image.
  std::snprintf(sizeNote, sizeof sizeNote, "Total: 100, Used: %x, Avail: %x",
                static_cast<unsigned>(sizes.used), static_cast<unsigned>(sizes.available));
  TomlTable &size = TableNamed(doc, kSize);
  size.comment = sizeNote;
  Add(size, kOemDataKey, TomlString(HexText(img.payload, OemSpan(img))));
  const uint16_t path = GetUsbFlags(img) & kUsbAudioPathMask;
  // Written only when it differs, since the encoder derives the usual value from the USB Audio
  // code.
  if (path != ImpliedAudioPath(img)) {
    Add(TableNamed(doc, kReserved), kAudioPathKey, TomlInt(path), "differs from the USB Audio row");
  }
  TableNamed(doc, kReserved).comment = "bits and bytes that no field of the dialog covers, as they are";

  // The strings as texts alone when that gives the same bytes; else the area
  // as it is.
  ConfigImage again;
  Failure fail;
  // A failure and a difference lead to the same answer, so the reason in fail is not used. An
  // example is a string stored in another place than PlaceAnsiString would choose.
  if (!Encode(doc, again, &fail) || std::memcmp(&again, &img, sizeof img) != 0) {
    TomlTable &area = TableNamed(doc, kStringArea);
    area.comment = "the string area as it is (not as the dialog would place the texts)";
    Add(area, kMapKey, TomlInt(img.stringMap & 0x3F), "slot of vendor (bits 0-1), product, serial");
    for (int s = 1; s <= kStringSlotCount; ++s) {
      Add(area, kSlotKeys[s - 1], TomlArray({SlotOffset(img, s), SlotLength(img, s)}), "offset, length");
    }
    const size_t oemSpan = OemSpan(img);
    // Everything after the OEM data, bytes outside the slots included, so they survive the way
    // back.
    Add(area, kAreaBytesKey, TomlString(HexText(img.payload + oemSpan, kPayloadSize - oemSpan)));
  }
  return doc;
}

bool EncodeImage(const TomlDoc &doc, ConfigImage *img, int *line, std::string *error) {
  Failure fail{0, std::string()};
  // Built in a local image, so the caller's image stays untouched when encoding fails.
  ConfigImage built;
  if (!Encode(doc, built, &fail)) {
    *line = fail.line;
    *error = fail.what;
    return false;
  }
  *img = built;
  return true;
}

// Names what lies at an offset, separated by commas. bits selects the bits of that byte that
// matter, so a byte shared by several flags gives only those concerned.
std::string FieldAt(const ConfigImage &img, size_t offset, uint8_t bits) {
  std::string names;
  auto add = [&](const std::string &name) {
    if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
  };
  for (const Field &f : kFields) {
    // The bytes of a list need not be adjacent, so they are compared one by one and not as a
    // range.
    if (f.kind == Kind::ByteList) {
      for (int i = 0; i < f.width; ++i) {
        if (f.list[i] == offset) add(f.key);
      }
      continue;
    }
    if (offset < f.offset || offset >= static_cast<size_t>(f.offset) + f.width) continue;
    // These rows own their bytes whole, so bits is not consulted.
    if (f.kind == Kind::HexBytes || f.kind == Kind::Table) {
      add(f.key);
      continue;
    }
    // Moves the mask to the byte in question. "driverFlags bits 8-31" starts at 20 with mask
    // 0xFFFFFF00: at offset 20 this gives 0x00, so only the flag rows answer, and at 22 it gives
    // 0xff.
    const uint8_t inByte = static_cast<uint8_t>(f.mask >> (8 * (offset - f.offset)));
    if (inByte & bits) add(f.key);
  }
  // No row of kFields covers the path bits, so they are credited to the setting that implies them.
  if (offset == 8 && (bits & kUsbAudioPathMask)) add("USB Audio");
  // Three pairs of offset and length from 12 on: 15 gives (15 - 12) / 2 = 1 and is odd, hence
  // "Slot 2 length".
  if (offset >= 12 && offset <= 17) add(std::string(kSlotKeys[(offset - 12) / 2]) + ((offset % 2) ? " length" : " offset"));
  // The lower six bits of the map have no row either; bits 6-7 were found in the loop above.
  if (offset == 18 && (bits & 0x3F)) add("String Map");
  if (offset >= kPayloadOffset) {
    const size_t at = offset - kPayloadOffset;
    if (at < OemSpan(img)) {
      add(kOemDataKey);
    } else {
      for (int s = 1; s <= kStringSlotCount; ++s) {
        const size_t off = SlotOffset(img, s);
        // Slot offsets count from the start of the image, like offset itself, and 0 marks a slot
        // not in use.
        if (off == 0 || offset < off || offset >= off + SlotLength(img, s)) continue;
        std::string name = std::string("string ") + kSlotKeys[s - 1];
        for (int k = 0; k < kStringKindCount; ++k) {
          // The name of the string the map assigns to the slot is preferred; a slot that no kind
          // points to keeps its number.
          if (KindSlot(img, static_cast<StringKind>(k)) == s) name = kStringKeys[k];
        }
        add(name);
      }
      // Inside the area but in no slot.
      if (names.empty()) add("unused string area");
    }
  }
  return names.empty() ? "unknown" : names;
}

/*
 * Checks the three selection tables against literal copies of their rows, then the functions that
 * translate between a row and the codes held in a ConfigImage. No window is needed: the rule that
 * a combo box search relies on, that no name begins another, is tested on the names themselves.
 * Lookups run from code to row, including codes that several rows share or none has, and the codes
 * written by BuildTemplate go through the same lookup. The last test goes the other way, storing a
 * chosen USB audio row into an image.
 */
#include "selection_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "templates.h"

namespace {

// Whether a begins with b, ignoring case as the combo box's search does.
bool BeginsWith(const std::string &a, const std::string &b) {
  // A longer b cannot be a prefix, and this check also keeps a[i] inside the string below.
  if (b.size() > a.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    // The casts matter because tolower is undefined for negative values other than EOF, which a
    // plain char can hold.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

struct Expected {
  const char *name;
  uint8_t code;
  uint8_t usbFlags;
};

// The fatal assertions leave only this helper, so the calling test still goes on to its next
// table.
void ExpectTable(const SelectionTable &table, const std::vector<Expected> &rows, const char *what) {
  // Must be fatal: the loop below indexes table.rows by the expected count.
  ASSERT_EQ(table.count, rows.size()) << what;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Also fatal, since BeginsWith later builds a std::string from each name, which is undefined
    // for a null pointer.
    ASSERT_NE(table.rows[r].name, nullptr) << what << " row " << r;
    EXPECT_STREQ(table.rows[r].name, rows[r].name) << what << " row " << r;
    EXPECT_EQ(table.rows[r].code, rows[r].code) << what << " row " << r;
    EXPECT_EQ(table.rows[r].usbFlags, rows[r].usbFlags) << what << " row " << r;
  }
  // The dialog finds a row's entry by a prefix search on its name, which
  // lands on the row's own entry only when no name begins another.
  for (size_t a = 0; a < table.count; ++a) {
    // Ordered pairs are compared because a prefix works one way only. "MK2 FI1256/FM1256" and "MK2
    // FI1256MP" pass, as they part after "MK2 FI1256"; two equal names would fail.
    for (size_t b = 0; b < table.count; ++b) {
      if (a == b) continue;
      EXPECT_FALSE(BeginsWith(table.rows[b].name, table.rows[a].name))
          << what << ": " << table.rows[a].name << " / " << table.rows[b].name;
    }
  }
}

TEST(SelectionTablesTest, RowsAreAsListed) {
  ExpectTable(ExtAudioTable,
              {{"None", 0x00, 0}, {"AC97", 0x01, 0}, {"4052", 0x02, 0}, {"MSP34x5G", 0x10, 0}},
              "external audio");
  ExpectTable(UsbAudioTable,
              {{"None", 0x00, 0x00}, {"AC97", 0x01, 0x10}, {"MSP34x5G (I2S)", 0x10, 0x20}},
              "USB audio");
  ExpectTable(TunerTable, {{"MK2 FI1216/FM1216", 0x10, 0}, {"MK2 FI1236/FM1236", 0x11, 0},
                           {"MK2 FI1246/FM1246", 0x12, 0}, {"MK2 FI1256/FM1256", 0x13, 0},
                           {"MK2 FI1286/FM1286", 0x14, 0}, {"MK2 FI1256MP", 0x15, 0},
                           {"MK2 FI1216MF", 0x16, 0},      {"MK2 FQ1216MP", 0x17, 0},
                           {"MK2 FQ1216ME", 0x18, 0},      {"MK3 FQ1236/FM1236", 0x1C, 0},
                           {"MK3 FQ1286/FM1286", 0x1D, 0}, {"MK3 FQ1216ME/FM1216ME", 0x1E, 0},
                           {"LG TALN-H200T", 0x24, 0},     {"LG TALN-J200T", 0x25, 0},
                           {"LG TALN-M200T", 0x26, 0},     {"LG TALN-Z200T", 0x27, 0},
                           {"LG TALN-S200T", 0x28, 0},     {"SONY BTF-ZB45X", 0x30, 0},
                           {"SONY BTF-ZG45X", 0x31, 0},    {"SONY BTF-ZK45X", 0x32, 0},
                           {"SAMSUNG 9082", 0x38, 0},      {"FORWARD 801FR", 0x39, 0},
                           {"SAMSUNG 3081", 0x39, 0},      {"ALPS TSCH6", 0x80, 0},
                           {"OEM Tuner", 0xFF, 0}},
              "tuner");
}

TEST(SelectionTablesTest, CodeToRowFindsTheFirstRowWithTheCode) {
  struct Case {
    const SelectionTable *table;
    uint8_t code;
    bool found;
    uint8_t row;
  };
  const Case cases[] = {
      {&TunerTable, 0x39, true, 21},  // "SAMSUNG 3081" shows as "FORWARD 801FR"
      {&TunerTable, 0x10, true, 0},     {&TunerTable, 0xFF, true, 24},
      {&TunerTable, 0x1E, true, 11},    {&TunerTable, 0x20, false, 0},
      {&TunerTable, 0x00, false, 0},    {&UsbAudioTable, 0x10, true, 2},
      {&UsbAudioTable, 0x02, false, 0}, {&ExtAudioTable, 0x02, true, 2},
      {&ExtAudioTable, 0x10, true, 3},
  };
  for (const Case &c : cases) {
    // Starts as the opposite of the expected result, so a lookup that never writes the flag fails
    // in both the found and the not found cases.
    bool found = !c.found;
    EXPECT_EQ(FindRowByCode(*c.table, c.code, &found), c.row) << int{c.code};
    EXPECT_EQ(found, c.found) << int{c.code};
    // The flag is optional: with a null pointer the row must come out the same.
    EXPECT_EQ(FindRowByCode(*c.table, c.code, nullptr), c.row) << int{c.code};
  }
}

// Every code a template writes has a row, so a fresh image shows without a warning.
TEST(SelectionTablesTest, TemplateCodesHaveRows) {
  for (int kind : {0, 1, 2}) {
    for (int variant : {0, 1}) {
      ConfigImage img;
      BuildTemplate(img, kind, 18, variant);
      // One flag serves all three lookups. A miss writes false, so a true left from an earlier
      // table cannot hide it.
      bool found = false;
      FindRowByCode(TunerTable, img.tunerType, &found);
      EXPECT_TRUE(found) << kind;
      FindRowByCode(UsbAudioTable, img.usbAudioType, &found);
      EXPECT_TRUE(found) << kind;
      FindRowByCode(ExtAudioTable, img.extAudioType, &found);
      EXPECT_TRUE(found) << kind;
    }
  }
}

// The path bits are 0x0030. They are cleared first, then the row's usbFlags are set: 0xFFCF with
// row 1 has both clear already and gains 0x10, giving 0xFFDF. All other flag bits must survive.
TEST(SelectionTablesTest, UsbAudioChoiceSetsCodeAndPathBitsOnly) {
  struct Case {
    uint16_t flagsBefore;
    size_t row;
    uint8_t code;
    uint16_t flagsAfter;
  };
  const Case cases[] = {
      {0x0010, 2, 0x10, 0x0020},  // clears a former AC97 path
      {0xFFCF, 1, 0x01, 0xFFDF},
      {0xFFFF, 0, 0x00, 0xFFCF},
      {0x0023, 9, 0x00, 0x0003},  // no such row: row 0
  };
  for (const Case &c : cases) {
    ConfigImage img{};
    SetUsbFlags(img, c.flagsBefore);
    // 0x77 is no code of UsbAudioTable, so the store has to overwrite it. In a zeroed image, row 0
    // with its code 0x00 would pass even if nothing were written.
    img.usbAudioType = 0x77;
    StoreUsbAudioRow(img, c.row);
    EXPECT_EQ(img.usbAudioType, c.code) << c.row;
    EXPECT_EQ(GetUsbFlags(img), c.flagsAfter) << c.row;
  }
}

}  // namespace

/*
 * Checks which message FirstValidationFault gives for an image, and that it gives none for a good
 * one. Hand-picked cases change a video template, while the kRules table drives two further tests:
 * one walks each rule across its edge, the other breaks two neighbours at once to pin the order.
 * The table therefore has to stay in checking order. Every built template must pass as well.
 */
#include "validation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "image_test_util.h"
#include "templates.h"

namespace {

// A null result means that no rule failed.
constexpr const char *kPass = nullptr;

struct Case {
  const char *name;
  std::function<void(ConfigImage &)> change;  // applied to a video template
  const char *message;
};

// Edge cases beyond the edges of each rule (kRules below).
const Case kCases[] = {
    {"template", [](ConfigImage &) {}, kPass},
    {"signature bit", [](ConfigImage &i) { i.signature[3] ^= 0x80; }, "Invalid EPROM Signature"},
    {"tuner 0xff", [](ConfigImage &i) { i.tunerType = 0xFF; }, kPass},
    {"offset 0 with a length", [](ConfigImage &i) { i.string2Offset = 0, i.string2Length = 40; },
     kPass},
    {"string2 at 1", [](ConfigImage &i) { i.string2Offset = 1; }, "String2Off out of bound"},
    {"106 with OEM data", [](ConfigImage &i) { i.string1Offset = 106, i.oemDataLength = 20; },
     kPass},
    {"no wrap of byte sums",
     [](ConfigImage &i) {
       // The sum is 106 + 3 * 255 + 254 = 1125, far above 256. Kept in a single byte it would come
       // out as 101 and seem to fit.
       i.string1Length = i.string2Length = i.string3Length = 0xFF, i.oemDataLength = 0xFE;
     },
     "Invalid String Length"},
    {"deinterlace 0", [](ConfigImage &i) { i.deinterlace = 0; }, "Invalid Deinterlace Value"},
    {"deinterlace 1", [](ConfigImage &i) { i.deinterlace = 1; }, kPass},
    {"unchecked fields",
     [](ConfigImage &i) {
       // None of these fields has a rule, so even extreme values must pass.
       i.brightness = 0xFF, i.videoStandard = 0x7F, i.stringMap = 0xFF, i.usbAudioType = 0x99;
       SetVendorId(i, 0), SetDriverFlags(i, 0xFFFFFFFF);
       std::memset(i.payload, 0xEE, sizeof i.payload);
     },
     kPass},
};

TEST(ValidationTest, ReportsTheFirstFailingCheck) {
  for (const Case &c : kCases) {
    ConfigImage img;
    BuildTemplate(img, TemplateVideo, 18, 0);
    c.change(img);
    const ImageArray before = BytesOf(img);
    const char *got = FirstValidationFault(img);
    // Both sides become strings so that the text is compared and not the pointers. Null is
    // replaced first, because a std::string must not be built from it.
    EXPECT_EQ(std::string(got ? got : "(pass)"), std::string(c.message ? c.message : "(pass)"))
        << c.name;
    // Validation only looks: the image must come out unchanged, whether it passed or not.
    EXPECT_EQ(BytesOf(img), before) << c.name;
  }
}

TEST(ValidationTest, EveryTemplatePasses) {
  // Kind 7 stands for the kinds that fall to the default template.
  for (int kind : {0, 1, 2, 7}) {
    for (int chip : {17, 18, 19, 20}) {
      for (int variant : {0, 0x40}) {
        ConfigImage img;
        BuildTemplate(img, kind, chip, variant);
        EXPECT_EQ(FirstValidationFault(img), nullptr) << kind << " " << chip << " " << variant;
      }
    }
  }
}

// The rules in the order they are checked, each with the byte it tests, the
// last value it accepts and the first it refuses (for a range, its edge).
struct Rule {
  // offset counts bytes from the start of the image, so a test can set the field without knowing
  // its type. For a rule with a lower limit, refused is the value just below accepted.
  const char *field;
  size_t offset;
  uint8_t accepted;
  uint8_t refused;
  const char *message;
};

const Rule kRules[] = {
    {"signature", 0, 0x3C, 0x3D, "Invalid EPROM Signature"},
    {"tunerType", 10, 0x10, 0x0F, "0x10 <= Tuner CFG <= 0xff"},
    {"string1Offset", 12, 106, 105, "String1Off out of bound"},
    {"string2Offset", 14, 106, 105, "String2Off out of bound"},
    {"string3Offset", 16, 106, 105, "String3Off out of bound"},
    {"string1Length", 13, 150, 151, "Invalid String Length"},  // with nothing else: 256, 257
    {"oemDataLength", 33, 8, 7, "OEM reserved data length must be a multiple of 2"},
    {"saturation", 50, 0x3F, 0x40, "0x00 <= Saturation <= 0x3f"},
    {"hue", 51, 0x7F, 0x80, "0x00 <= Hue <= 0x7f"},
    {"contrast", 52, 0x3F, 0x40, "0x00 <= Contrast <= 0x3f"},
    {"sharpness", 54, 0x0F, 0x10, "0x00 <= Sharpness <= 0x0f"},
    {"gamma", 55, 0x3F, 0x40, "0x00 <= Gamma <= 0x3f"},
    {"deinterlace", 57, 2, 3, "Invalid Deinterlace Value"},
    {"imageMaskLines", 58, 6, 7, "0x00 <= Image Mask <= 0x06"},
    {"maskColor", 59, 1, 2, "Invalid MaskColor Value"},
    {"lineFrequency", 60, 1, 2, "Invalid Line Frequency Value"},
};

// A video board without strings or OEM data: every byte a rule tests is
// then free for the rule alone.
ConfigImage RuleBase() {
  ConfigImage img;
  BuildTemplate(img, TemplateVideo, 18, 0);
  // An offset of 0 marks an empty slot and passes. With the length cleared too, only the first 106
  // bytes are in use, so string1Length can go up to 150 before the sum exceeds 256.
  img.string1Offset = img.string1Length = 0;
  img.stringMap = 0;
  return img;
}

std::string Fault(const ConfigImage &img) {
  const char *got = FirstValidationFault(img);
  return got ? got : "(pass)";
}

TEST(ValidationTest, EachRuleAcceptsUpToItsEdgeAndRefusesPastIt) {
  for (const Rule &r : kRules) {
    SCOPED_TRACE(r.field);
    ConfigImage img = RuleBase();
    // If the base image had a fault of its own, the checks below would prove nothing, so the test
    // stops here.
    ASSERT_EQ(Fault(img), "(pass)");
    ImageBytes(img)[r.offset] = r.accepted;
    // The value is turned into an int because a uint8_t would be printed as a character.
    EXPECT_EQ(Fault(img), "(pass)") << "0x" << std::hex << int{r.accepted};
    ImageBytes(img)[r.offset] = r.refused;
    EXPECT_EQ(Fault(img), r.message) << "0x" << std::hex << int{r.refused};
  }
}

// Two neighbouring rules broken at once: the earlier one speaks.
TEST(ValidationTest, NeighbouringRulesInOrder) {
  // Stopping one short keeps i + 1 inside the table: 16 rules make 15 pairs.
  for (size_t i = 0; i + 1 < sizeof kRules / sizeof kRules[0]; ++i) {
    const Rule &earlier = kRules[i], &later = kRules[i + 1];
    SCOPED_TRACE(std::string(earlier.field) + " and " + later.field);
    ConfigImage img = RuleBase();
    ImageBytes(img)[earlier.offset] = earlier.refused;
    ImageBytes(img)[later.offset] = later.refused;
    EXPECT_EQ(Fault(img), earlier.message);
  }
}

}  // namespace

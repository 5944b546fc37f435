#include "validation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "image_test_util.h"
#include "templates.h"

namespace {

constexpr const char *kPass = nullptr;

struct Case {
  const char *name;
  std::function<void(ConfigImage &)> change;  // applied to a video template
  const char *message;
};

const Case kCases[] = {
    {"template", [](ConfigImage &) {}, kPass},
    {"signature bit", [](ConfigImage &i) { i.signature[3] ^= 0x80; }, "Invalid EPROM Signature"},
    {"signature first, before tuner",
     [](ConfigImage &i) { std::memset(i.signature, 0, 4), i.tunerType = 0; },
     "Invalid EPROM Signature"},
    {"tuner 0x0f", [](ConfigImage &i) { i.tunerType = 0x0F; }, "0x10 <= Tuner CFG <= 0xff"},
    {"tuner 0x10", [](ConfigImage &i) { i.tunerType = 0x10; }, kPass},
    {"tuner 0xff", [](ConfigImage &i) { i.tunerType = 0xFF; }, kPass},
    {"offset 0 with a length", [](ConfigImage &i) { i.string2Offset = 0, i.string2Length = 40; },
     kPass},
    {"string1 at 105", [](ConfigImage &i) { i.string1Offset = 105; }, "String1Off out of bound"},
    {"string2 at 1", [](ConfigImage &i) { i.string2Offset = 1; }, "String2Off out of bound"},
    {"string3 at 105", [](ConfigImage &i) { i.string3Offset = 105; }, "String3Off out of bound"},
    {"string1 wins over string3",
     [](ConfigImage &i) { i.string3Offset = 50, i.string1Offset = 60; }, "String1Off out of bound"},
    {"106 with OEM data", [](ConfigImage &i) { i.string1Offset = 106, i.oemDataLength = 20; },
     kPass},
    {"exactly 150 bytes",
     [](ConfigImage &i) { i.string1Length = 32, i.string2Length = 18, i.oemDataLength = 100; },
     kPass},
    {"151 bytes", [](ConfigImage &i) { i.string1Length = 51, i.oemDataLength = 100; },
     "Invalid String Length"},
    {"no wrap of byte sums",
     [](ConfigImage &i) {
       i.string1Length = i.string2Length = i.string3Length = 0xFF, i.oemDataLength = 0xFE;
     },
     "Invalid String Length"},
    {"odd and too long: length first",
     [](ConfigImage &i) { i.string1Length = 32, i.oemDataLength = 121; }, "Invalid String Length"},
    {"odd OEM length", [](ConfigImage &i) { i.oemDataLength = 7; },
     "OEM reserved data length must be a multiple of 2"},
    {"saturation 0x40", [](ConfigImage &i) { i.saturation = 0x40; }, "0x00 <= Saturation <= 0x3f"},
    {"saturation 0x3f", [](ConfigImage &i) { i.saturation = 0x3F; }, kPass},
    {"hue 0x80", [](ConfigImage &i) { i.hue = 0x80; }, "0x00 <= Hue <= 0x7f"},
    {"contrast 0x40", [](ConfigImage &i) { i.contrast = 0x40; }, "0x00 <= Contrast <= 0x3f"},
    {"sharpness 0x10", [](ConfigImage &i) { i.sharpness = 0x10; }, "0x00 <= Sharpness <= 0x0f"},
    {"gamma 0x40", [](ConfigImage &i) { i.gamma = 0x40; }, "0x00 <= Gamma <= 0x3f"},
    {"deinterlace 0", [](ConfigImage &i) { i.deinterlace = 0; }, "Invalid Deinterlace Value"},
    {"deinterlace 3", [](ConfigImage &i) { i.deinterlace = 3; }, "Invalid Deinterlace Value"},
    {"deinterlace 2", [](ConfigImage &i) { i.deinterlace = 2; }, kPass},
    {"mask lines 6", [](ConfigImage &i) { i.imageMaskLines = 6; }, kPass},
    {"mask lines 7", [](ConfigImage &i) { i.imageMaskLines = 7; }, "0x00 <= Image Mask <= 0x06"},
    {"mask colour 2", [](ConfigImage &i) { i.maskColor = 2; }, "Invalid MaskColor Value"},
    {"line frequency 2", [](ConfigImage &i) { i.lineFrequency = 2; },
     "Invalid Line Frequency Value"},
    {"saturation before line frequency",
     [](ConfigImage &i) { i.lineFrequency = 9, i.saturation = 0xFF; },
     "0x00 <= Saturation <= 0x3f"},
    {"unchecked fields",
     [](ConfigImage &i) {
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
    EXPECT_EQ(std::string(got ? got : "(pass)"), std::string(c.message ? c.message : "(pass)"))
        << c.name;
    EXPECT_EQ(BytesOf(img), before) << c.name;
  }
}

TEST(ValidationTest, EveryTemplatePasses) {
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

}  // namespace

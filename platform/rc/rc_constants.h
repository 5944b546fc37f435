// The Win32 names a resource script may use once it includes <windows.h>
// (or <winres.h> and friends): window, dialog and control styles and the
// standard dialog command ids, with their documented values. The system
// headers themselves are never read.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct RcConstant {
  const char *name;
  int64_t value;    // as the C preprocessor sees it (IDC_STATIC is -1)
  bool inWindowsH;  // false: only <winres.h> defines it (IDC_STATIC)
};

extern const RcConstant kRcConstants[];
extern const size_t kRcConstantCount;

// The constant called `name`, or null.
const RcConstant *FindRcConstant(const char *name);

// Values the compiler itself needs for its default styles.
namespace rcw {
constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsChild = 0x40000000u;
constexpr uint32_t kWsVisible = 0x10000000u;
constexpr uint32_t kWsCaption = 0x00C00000u;
constexpr uint32_t kWsBorder = 0x00800000u;
constexpr uint32_t kWsSysMenu = 0x00080000u;
constexpr uint32_t kWsGroup = 0x00020000u;
constexpr uint32_t kWsTabStop = 0x00010000u;
constexpr uint32_t kDsSetFont = 0x00000040u;
constexpr uint32_t kSsLeft = 0x0, kSsCenter = 0x1, kSsRight = 0x2, kSsIcon = 0x3;
constexpr uint32_t kEsLeft = 0x0;
constexpr uint32_t kBsPushButton = 0x0, kBsDefPushButton = 0x1, kBsCheckBox = 0x2,
                   kBsAutoCheckBox = 0x3, kBsRadioButton = 0x4, kBs3State = 0x5,
                   kBsAuto3State = 0x6, kBsGroupBox = 0x7, kBsAutoRadioButton = 0x9;
constexpr uint32_t kCbsSimple = 0x1;
constexpr uint32_t kLbsNotify = 0x1;
constexpr uint32_t kSbsHorz = 0x0;
}  // namespace rcw

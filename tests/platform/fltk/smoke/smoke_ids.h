// Ids of the smoke test's dialog.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_SMOKE 100
#define IDI_SMOKE 101
#define IDC_NAME 101
#define IDC_ENABLED 102
// CheckRadioButton takes IDC_LEFT to IDC_RIGHT as one range, so keep these two ids adjacent and in
// order.
#define IDC_LEFT 103
#define IDC_RIGHT 104
#define IDC_BOLD 105
#define IDC_KIND 106
#define IDC_STATUS 107
#define IDC_PICTURE 108
#define IDC_WARN 109
#define IDC_DISABLED 110
#define IDC_NOTE 111

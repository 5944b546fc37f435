// Resource ids of qvBurn, shared by qvBurn.rc and the program code. The frame
// ids (103..109) carry the same numbers in both programs.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

// Frame: About box, strings, menu, icons.
#define IDD_ABOUTBOX 103
#define IDS_APP_TITLE 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDS_HELLO 106
#define IDI_QVBURN 107
#define IDI_SMALL 108
#define IDC_QVBURN 109
#define IDC_ABOUT_ICON 2

// --- programmer dialog ids ---
#include "programmer_ids.h"

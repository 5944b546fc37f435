// Ids of the resource compiler's test script, in the form Visual Studio
// writes them.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_DEMO        102
#define IDD_ABOUT       103
// Shares 103 with IDD_ABOUT. The two do not clash because dialogs and strings are separate
// resource types, and an id has to be unique only within its type.
#define IDS_APP_TITLE   103
#define IDM_ABOUT       104
#define IDM_EXIT        105
#define IDS_HELLO       106
#define IDI_APP         107
#define IDI_SMALL       108
#define IDC_APP         109
#define IDD_PROGRAMMER  129

#define IDC_BOARD_GROUP     1000
#define IDC_DEVICES_LABEL   1002
#define IDC_SENSOR          1003
#define IDC_VIDEO_DECODER   1004
#define IDC_OEM             1007
#define IDC_OEM_I2C0        1009
#define IDC_VENDOR_LABEL    1013
#define IDC_VENDOR_ID       1014
#define IDC_SONY_MTS        1019
#define IDC_SONY_EIAJ       1020
#define IDC_OTHERS          1021
#define IDC_COMPOSITE       1022
#define IDC_SVIDEO          1023
#define IDC_WRITE_EPROM     1126
// Well below its neighbours, in the range where the Windows headers put the standard button ids;
// IDABORT is 3 too.
#define IDC_READ_EPROM      3
#define IDC_QV6150_DEFAULT  1097
#define IDC_SELF_POWER_YES  1105
#define IDC_SELF_POWER_NO   1106
#define IDC_POWER_500       1108
#define IDC_POWER_400       1109
#define IDC_USED            1118
#define IDC_TOTAL           1128
#define IDC_USB_AUDIO       1131
#define IDC_TUNER           1134
#define IDC_TUNER_LABEL     1135
#define IDC_RULE            1136
#define IDC_HIDDEN          1137
#define IDC_LIST            1138
#define IDC_PLAIN_CHECK     1139
#define IDC_PLAIN_RADIO     1140

// The next values the resource editor would hand out.
#ifdef APSTUDIO_INVOKED
#ifndef APSTUDIO_READONLY_SYMBOLS
#define _APS_NEXT_RESOURCE_VALUE        130
#define _APS_NEXT_COMMAND_VALUE         32771
// One above the highest control id here, 1140. If a control is added by hand with 1141, this must
// move up, or the editor could hand out the same number again.
#define _APS_NEXT_CONTROL_VALUE         1141
#define _APS_NEXT_SYMED_VALUE           110
#endif
#endif

// Resource ids of qvProbe, shared by qvProbe.rc and the dialog code. The frame
// ids (101..109) carry the same numbers in both programs.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

// Frame: About box, main dialog, strings, menu, icon.
#define IDD_ABOUTBOX 101
#define IDD_DEMO 102
#define IDS_APP_TITLE 103
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDS_HELLO 106
#define IDI_QVPROBE 107
#define IDC_QVPROBE 109
#define IDC_ABOUT_ICON 2

// Demo dialog: fields and buttons.
#define IDC_PROP_ID 1003
#define IDC_PROP_WRITE_VALUE 1004
#define IDC_PROP_READ 1005
#define IDC_PROP_WRITE 1006
#define IDC_I2C_WRITE 1007
#define IDC_I2C_READ 1008
#define IDC_REG_INDEX 1009
#define IDC_I2C_WRITE_VALUE 1010
#define IDC_PROP_READ_VALUE 1011
#define IDC_I2C_READ_VALUE 1012
#define IDC_PROP_ID_LABEL 1013
#define IDC_PROP_WRITE_LABEL 1014
#define IDC_PROP_READ_LABEL 1015
#define IDC_REG_INDEX_LABEL 1016
#define IDC_I2C_WRITE_LABEL 1017
#define IDC_I2C_READ_LABEL 1018
#define IDC_GPIO_WRITE_LABEL 1019
#define IDC_GPIO_WRITE_VALUE 1020
#define IDC_GPIO_READ 1021
#define IDC_SELECT 1022
#define IDC_LEADING_BYTE 1023
#define IDC_PROP_PAGES 1025
#define IDC_DEVICE_ADDRESS_LABEL 1026
#define IDC_DEVICE_ADDRESS 1027
#define IDC_GPIO_WRITE 1028
#define IDC_GPIO_READ_LABEL 1029
#define IDC_GPIO_READ_VALUE 1030
#define IDC_READ_WIDTH 1032
#define IDC_WRITE_WIDTH 1034
#define IDC_SUB_ADDRESS_WIDTH 1035
#define IDC_BYTES_LABEL 1038
#define IDC_VALUE_LABEL 1039

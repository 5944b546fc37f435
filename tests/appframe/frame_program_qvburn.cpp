/*
 * Supplies the About id and expected texts for the qvBurn resources.
 */
#include "app_frame.h"
#include "resource.h"
#include "frame_program.h"

const WORD g_wAboutDialogId = IDD_ABOUTBOX;

const FrameProgram kFrameProgram = {"qvBurn", "QVBURN", "eprom/dialog/qvBurn.ico", "qvBurn Version 1.0"};

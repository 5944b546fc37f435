/*
 * Supplies the About id and the expected texts for the propview resources.
 */
#include "app_frame.h"
#include "resource.h"
#include "frame_program.h"

const WORD g_wAboutDialogId = IDD_ABOUTBOX;

const FrameProgram kFrameProgram = {"propview", "PROPVIEW", "demo/qvProbe.ico",
                                    "propview Version 1.0"};

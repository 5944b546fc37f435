/*
 * Defines the state shared across the frame, zeroed before WinMain fills it.
 */
#include "app_frame.h"

#include "frame_ids.h"

HINSTANCE g_hAppInstance = nullptr;
char g_szAppTitle[kFrameStringSize];
char g_szAppClass[kFrameStringSize];
CPropertyDevice *g_pDevice = nullptr;

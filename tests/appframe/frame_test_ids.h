// Resource ids of the frame's test programs, beside qvBurn's frame resources.
#pragma once

#define IDD_FRAME_TEST 200
#define IDC_FRAME_TEST_ABOUT 201

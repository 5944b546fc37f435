// Binding and release of the program's one device around the main dialog.
// Every COM initialisation that produced a device object is undone exactly
// once: right after a failed Open, or in CloseDevice.
#include <new>

#include "app_frame.h"
#include "property_device.h"

void OpenDevice() {
  CoInitialize(NULL);
  g_pDevice = new (std::nothrow) CPropertyDevice;
  if (g_pDevice == NULL) return;  // COM stays initialised until the process ends
  if (g_pDevice->Open() != NULL) return;
  delete g_pDevice;
  g_pDevice = NULL;
  CoUninitialize();
}

void CloseDevice() {
  if (g_pDevice == NULL) return;
  g_pDevice->Close();  // before COM goes away
  delete g_pDevice;
  g_pDevice = NULL;
  CoUninitialize();
}

// Binding and release of the program's one device around the main dialog.
// Every COM initialisation that produced a device object is undone exactly
// once: right after a failed Open, or in CloseDevice.
#include <new>

#include "app_frame.h"
#include "property_device.h"

void OpenDevice() {
  CoInitialize(nullptr);
  g_pDevice = new (std::nothrow) CPropertyDevice;
  if (g_pDevice == nullptr) return;  // COM stays initialised until the process ends
  if (g_pDevice->Open() != nullptr) return;
  delete g_pDevice;
  g_pDevice = nullptr;
  CoUninitialize();
}

void CloseDevice() {
  if (g_pDevice == nullptr) return;
  g_pDevice->Close();  // before COM goes away
  delete g_pDevice;
  g_pDevice = nullptr;
  CoUninitialize();
}

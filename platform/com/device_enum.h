// The system device enumerator and its pieces. Only the video input category
// has devices: those of the simulated world, in the world file's order.
//   ICreateDevEnum::CreateClassEnumerator: S_FALSE and no enumerator for an
//     empty or unknown category; the enumerator lists the devices as they are
//     when it is created.
//   IMoniker::BindToStorage(IID_IPropertyBag): a bag whose "FriendlyName"
//     (letter case aside) reads as a VT_BSTR; a device without a name answers
//     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), as does any other name.
//   IMoniker::BindToObject: a new filter on the device's board, or E_FAIL for
//     a device whose world entry says bind = false, or
//     HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED) once its board is pulled.
//   IMoniker::GetDisplayName: "@device:pnp:" and the device path, as Windows
//     names a plug-and-play capture device; MkParseDisplayName gives a
//     moniker of the device at that path back without enumerating.
#pragma once

#include <memory>

#include <objbase.h>

namespace qvsim {
struct SimDevice;
}

HRESULT QvCreateSystemDeviceEnum(REFIID riid, void **ppv);
HRESULT QvCreateDeviceMoniker(const std::shared_ptr<qvsim::SimDevice> &device, IMoniker **moniker);
HRESULT QvCreateDevicePropertyBag(const std::shared_ptr<qvsim::SimDevice> &device, REFIID riid,
                                  void **ppv);

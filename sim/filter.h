// The simulated capture filter: what BindToObject of a device's moniker
// creates. It answers IUnknown, IBaseFilter, ISpecifyPropertyPages (one page,
// CLSID_QvSimBoardPage) and, when the device has custom_property, the driver's
// ICustomProperty; every filter of a device shares that device's board.
#pragma once

#include <memory>

#include <objbase.h>

namespace qvsim {

struct SimDevice;
class Board;

// {7D3A6C21-5E9B-4F08-B1C4-6A2E9D0F3B57}: the driver's property page.
inline const GUID CLSID_QvSimBoardPage = {
    0x7D3A6C21, 0x5E9B, 0x4F08, {0xB1, 0xC4, 0x6A, 0x2E, 0x9D, 0x0F, 0x3B, 0x57}};

// Private: how the driver's own page reaches the board behind a filter.
// {0B9E4F62-3C1D-4A7E-8F25-D6C3B1A09E48}
inline const GUID IID_IQvSimBoard = {
    0x0B9E4F62, 0x3C1D, 0x4A7E, {0x8F, 0x25, 0xD6, 0xC3, 0xB1, 0xA0, 0x9E, 0x48}};
struct IQvSimBoard : public IUnknown {
  virtual Board *STDMETHODCALLTYPE SimBoard() = 0;  // valid while the reference is held
};

// Creates a filter for `device` and queries it for `riid` into *ppv (NULL on
// failure, E_NOINTERFACE for an interface it lacks).
HRESULT CreateFilter(const std::shared_ptr<SimDevice> &device, REFIID riid, void **ppv);

}  // namespace qvsim

// The capture driver's side of ICustomProperty. Driver and device library are
// one program here, so they share the library's declaration of the interface:
// two look-alike types would make every call through the interface a call on
// an object of another type.
#pragma once

#include <unknwn.h>

#include "../../propdev/custom_property.h"

namespace qvsim {

using ::ICustomProperty;  // Reserved() answers E_NOTIMPL

// {5C1E7A90-4D2B-4F63-9A8E-2B7D3C6F1E04}
inline const GUID IID_ICustomProperty = {
    0x5C1E7A90, 0x4D2B, 0x4F63, {0x9A, 0x8E, 0x2B, 0x7D, 0x3C, 0x6F, 0x1E, 0x04}};

}  // namespace qvsim

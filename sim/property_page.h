// The driver's own property page, as text for the property frame: chip
// number, configuration word, EEPROM size and the two GPIO registers, read
// straight from the board (no driver call, nothing traced).
#pragma once

#include <string>
#include <vector>

#include <objbase.h>

namespace qvsim {

// S_OK with the page's lines; REGDB_E_CLASSNOTREG when `page` is not the
// driver's page class; E_NOINTERFACE when `object` is not a simulated filter.
HRESULT DescribePropertyPage(REFCLSID page, IUnknown *object, std::vector<std::string> *lines);

}  // namespace qvsim

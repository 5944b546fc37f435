/*
 * Turns a board's current state into the text lines of the property page. It gets from the filter
 * to its Board through the private IQvSimBoard interface, which also serves as the test that the
 * object is a simulated filter.
 */
#include "property_page.h"

#include <stdio.h>

#include "board.h"
#include "filter.h"

namespace qvsim {

HRESULT DescribePropertyPage(REFCLSID page, IUnknown *object, std::vector<std::string> *lines) {
  if (page != CLSID_QvSimBoardPage) return REGDB_E_CLASSNOTREG;
  IQvSimBoard *source = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IQvSimBoard, (void **)&source)))
    return E_NOINTERFACE;
  // The summary is copied out before Release, since the Board pointer holds only while the
  // reference does.
  BoardSummary s = source->SimBoard()->Summary();
  source->Release();

  char text[64];
  lines->clear();
  snprintf(text, sizeof text, "Chip number: %u", (unsigned)s.chipId);
  lines->push_back(text);
  snprintf(text, sizeof text, "Configuration word: 0x%x", (unsigned)s.chipConfig);
  lines->push_back(text);
  if (s.eepromSize)
    snprintf(text, sizeof text, "EEPROM: %u bytes", s.eepromSize);
  else
    snprintf(text, sizeof text, "EEPROM: none");
  lines->push_back(text);
  snprintf(text, sizeof text, "GPIO register 8: 0x%02x", s.gpioOutputs);
  lines->push_back(text);
  snprintf(text, sizeof text, "GPIO register 9: 0x%02x", s.gpioPins);
  lines->push_back(text);
  return S_OK;
}

}  // namespace qvsim

/*
 * Fills the lookup tables that the command handler scans by control id.
 */
#include "programmer_tables.h"

#include "chips.h"
#include "programmer_ids.h"
#include "templates.h"

const DefaultButton kDefaultButtons[] = {
    {IDC_QV6150_DEFAULT, TemplateCamera, kCameraChip},
    {IDC_QV6250_DEFAULT, TemplateVideo, kDefaultVideoChip},
    {IDC_COMBO_DEFAULT, TemplateCombo, kDefaultVideoChip},
};
// The header declares the array without a size, so loops elsewhere rely on the constant; this
// assert keeps the two equal.
static_assert(sizeof(kDefaultButtons) / sizeof(kDefaultButtons[0]) == kDefaultButtonCount,
              "kDefaultButtonCount counts kDefaultButtons");

const StringEdit kStringEdits[] = {
    {IDC_VENDOR_STRING, StringVendor},
    {IDC_PRODUCT_STRING, StringProduct},
    {IDC_SERIAL_NUMBER, StringSerial},
};
static_assert(sizeof(kStringEdits) / sizeof(kStringEdits[0]) == kStringKindCount,
              "one edit per string kind");

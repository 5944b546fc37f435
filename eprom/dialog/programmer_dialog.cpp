/*
 * Runs the EEPROM programmer dialog as an editor over the global image. Opening it detects the
 * board and fills the controls; after that each WM_COMMAND goes through OnCommand, which changes
 * g_image and then updates whatever depends on the change. Small edits touch one field, while
 * templates, reads and section presets redraw the whole dialog. Redrawing sets edit texts, which
 * sends commands back into the same procedure, so handlers must cope with being entered again.
 */
#include "programmer_dialog.h"

#include "app_frame.h"
#include "device_port.h"
#include "dialog_refresh.h"
#include "edit_fields.h"
#include "eeprom_transfer.h"
#include "programmer_ids.h"
#include "programmer_state.h"
#include "programmer_tables.h"
#include "selection_combos.h"
#include "string_edits.h"
#include "templates.h"
#include "validation.h"
#include "write_checks.h"
#include "warnings.h"

namespace {

// Both calls are needed for a full redraw, because RefreshDialog leaves the OEM length and size
// edits to ShowOemLength.
void ShowImage(HWND dialog) {
  ShowOemLength(dialog, g_image);
  RefreshDialog(dialog, g_image);
}

// EndDialog during WM_INITDIALOG closes the dialog before it is ever shown. The null test comes
// first because DevicePort is built on g_pDevice.
bool OnInit(HWND dialog) {
  if (g_pDevice == nullptr) {
    ShowWarning(dialog, "Device unplugged OR QAVRO interface not found");
    EndDialog(dialog, 0);
    return true;
  }
  DevicePort port(g_pDevice);
  TransferReport report;
  const DetectResult found = DetectEeprom(port, g_image, report);
  ShowReport(dialog, report);
  // Only Unsupported closes the dialog. Any other result goes on to show whatever g_image now
  // holds, after the transfer report.
  if (found == DetectResult::Unsupported) {
    ShowWarning(dialog, "QV6150/QV6250/QV6260/QV6270 not detected");
    EndDialog(dialog, 0);
    return true;
  }
  ShowImage(dialog);
  return true;  // the platform puts the focus on the first tab stop
}

// Handles a click on a section box in three ways. If a needed device is missing, the section is
// forced off: with devices 0x01, clicking the tuner fails its 0x02 test and the box is unmarked
// again. Switching the sensor or decoder off stops after the enable states are updated. All other
// clicks, including switching off the tuner, audio or OEM section, go on to the preset and a full
// refresh.
void OnSectionBox(HWND dialog, unsigned section) {
  const SectionBox &box = kSectionBoxes[section];
  const uint8_t bit = SectionBit(section);
  if (box.needs != 0 && !(g_image.boardDevices & box.needs)) {
    g_image.boardDevices = static_cast<uint8_t>(g_image.boardDevices & ~bit);
    EnableSection(dialog, section, 0);
    return;
  }
  // The bit is flipped before the preset runs, so ApplySectionPreset sees the new set of devices.
  g_image.boardDevices = static_cast<uint8_t>(g_image.boardDevices ^ bit);
  const int on = (g_image.boardDevices & bit) != 0;
  EnableSection(dialog, section, on);  // also sets the box's mark
  if (section == SectionSensor || section == SectionVideoDecoder) {
    EnableDriverDefaults(dialog, g_image.boardDevices);
    if (!on) return;  // switching the sensor or decoder off keeps its settings
  }
  ApplySectionPreset(g_image, section);
  RefreshDialog(dialog, g_image);
}

// The mark is set from the stored bit, not from the control's own state, so box and image agree
// after each click.
void OnInputBox(HWND dialog, int id, uint8_t flag) {
  g_image.inputFlags = static_cast<uint8_t>(g_image.inputFlags ^ flag);
  CheckDlgButton(dialog, id, (g_image.inputFlags & flag) ? BST_CHECKED : BST_UNCHECKED);
}

// Clears both Sony bits before setting one, so at most one remains set. IDC_OTHERS matches neither
// test and leaves both clear.
void OnAudioStandard(int id) {
  uint8_t flags = static_cast<uint8_t>(g_image.inputFlags & ~(kInputSonyMts | kInputSonyEiaj));
  if (id == IDC_SONY_MTS) flags |= kInputSonyMts;
  if (id == IDC_SONY_EIAJ) flags |= kInputSonyEiaj;
  g_image.inputFlags = flags;
}

void SetUsbFlag(uint16_t flag, bool on) {
  const uint16_t usb = GetUsbFlags(g_image);
  SetUsbFlags(g_image, static_cast<uint16_t>(on ? (usb | flag) : (usb & ~flag)));
}

uint8_t PickedRow(HWND dialog, int id, const SelectionTable &table) {
  return SelectedRow(GetDlgItem(dialog, id), table);
}

// Combo notifications other than a changed selection are reported as handled but store nothing.
// The default case means the tuner, since OnCommand sends only three ids here.
bool OnCombo(HWND dialog, int id, int code) {
  if (code != CBN_SELCHANGE) return true;
  switch (id) {
    case IDC_USB_AUDIO:
      StoreUsbAudioRow(g_image, PickedRow(dialog, id, UsbAudioTable));
      break;
    case IDC_EXT_AUDIO:
      // The combo yields a row number, but the image holds that row's code, so the value passes
      // through the table. USB audio differs: StoreUsbAudioRow takes the row itself.
      g_image.extAudioType = ExtAudioTable.rows[PickedRow(dialog, id, ExtAudioTable)].code;
      break;
    default:
      g_image.tunerType = TunerTable.rows[PickedRow(dialog, id, TunerTable)].code;
      break;
  }
  return true;
}

// PlaceString runs first so that the length test below sees the new string lengths. The test runs
// on every notification, not just on EN_UPDATE.
void OnStringEdit(HWND dialog, const StringEdit &edit, int code) {
  if (code == EN_UPDATE) PlaceString(dialog, GetDlgItem(dialog, edit.id), g_image, edit.kind);
  // The OEM length may change only while no string sits behind it.
  const bool noStrings =
      g_image.string1Length == 0 && g_image.string2Length == 0 && g_image.string3Length == 0;
  EnableWindow(GetDlgItem(dialog, IDC_OEM_RSVD), noStrings ? TRUE : FALSE);
}

bool OnCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDCANCEL:
    case IDC_EXIT:
      EndDialog(dialog, id);
      return true;
    case IDC_READ_EPROM: {
      DevicePort port(g_pDevice);
      ShowReport(dialog, ReadEeprom(port, g_image));
      ShowImage(dialog);  // also after a failed read
      return true;
    }
    case IDC_WRITE_EPROM: {
      // Validation speaks first, then what the dialog shows against the image.
      if (const char *fault = FirstValidationFault(g_image)) {
        ShowWarning(dialog, fault);
        return true;
      }
      // Either check can end the command before a port is made, so nothing is sent to the board
      // unless both pass.
      if (!DialogShowsImage(dialog, g_image)) return true;
      DevicePort port(g_pDevice);
      ShowReport(dialog, WriteEeprom(port, g_image, g_imageSizes.used));
      return true;
    }
    case IDC_DETECT_DEFECTS:
    case IDC_SHOW_DEFECTS:
      ShowWarning(dialog, "To be implemented by OEM customers...");
      return true;
    case IDC_COMPOSITE:
      OnInputBox(dialog, id, kInputComposite);
      return true;
    case IDC_SVIDEO:
      OnInputBox(dialog, id, kInputSVideo);
      return true;
    case IDC_SONY_MTS:
    case IDC_SONY_EIAJ:
    case IDC_OTHERS:
      OnAudioStandard(id);
      return true;
    case IDC_REMOTE_WAKEUP_YES:
    case IDC_REMOTE_WAKEUP_NO:
      CheckRadioButton(dialog, IDC_REMOTE_WAKEUP_YES, IDC_REMOTE_WAKEUP_NO, id);
      SetUsbFlag(kUsbRemoteWakeup, id == IDC_REMOTE_WAKEUP_YES);
      return true;
    case IDC_SELF_POWER_YES:
    case IDC_SELF_POWER_NO:
      CheckRadioButton(dialog, IDC_SELF_POWER_YES, IDC_SELF_POWER_NO, id);
      SetUsbFlag(kUsbSelfPowered, id == IDC_SELF_POWER_YES);
      return true;
    case IDC_MAX_POWER_500:
    case IDC_MAX_POWER_400:
    case IDC_MAX_POWER_300:
    case IDC_MAX_POWER_200:
      CheckRadioButton(dialog, IDC_MAX_POWER_500, IDC_MAX_POWER_200, id);
      // The old power code is masked out before the new one is merged in, which keeps the other
      // USB flags. The code is the button's distance from IDC_MAX_POWER_500, so it must fit within
      // kUsbPowerMask.
      SetUsbFlags(g_image, static_cast<uint16_t>((GetUsbFlags(g_image) & ~kUsbPowerMask) |
                                                 (id - IDC_MAX_POWER_500)));
      return true;
    case IDC_USB_AUDIO:
    case IDC_EXT_AUDIO:
    case IDC_TUNER:
      return OnCombo(dialog, id, code);
    default:
      break;
  }
  // The remaining controls are looked up in tables. The switch above runs first, so an id with its
  // own case never reaches these loops.
  for (size_t b = 0; b < kDefaultButtonCount; ++b) {
    const DefaultButton &button = kDefaultButtons[b];
    if (id == button.id) {
      BuildTemplate(g_image, button.kind, button.chip, 0);
      ShowImage(dialog);
      return true;
    }
  }
  // The position in kSectionBoxes is itself the section number handed on, so the table order
  // matters here.
  for (unsigned s = 0; s < kBoardSectionCount; ++s) {
    if (id == kSectionBoxes[s].boxId) {
      OnSectionBox(dialog, s);
      return true;
    }
  }
  // Flips the bit at the box's distance from the first id: the third box toggles 0x04. The box is
  // not marked again here, so image and mark stay in step only if they agreed before the click.
  if (id >= IDC_STRICT_I2C && id <= IDC_SENSOR_640) {
    // The automatic box has already changed its own mark.
    SetDriverFlags(g_image, GetDriverFlags(g_image) ^ (1u << (id - IDC_STRICT_I2C)));
    return true;
  }
  for (int k = 0; k < kStringKindCount; ++k) {
    const StringEdit &edit = kStringEdits[k];
    if (id == edit.id) {
      OnStringEdit(dialog, edit, code);
      return true;
    }
  }
  // Last resort: bound edits and the OEM length. An id that nothing claims returns false, and the
  // dialog procedure then answers FALSE.
  return ApplyEditText(dialog, id, code);
}

}  // namespace

INT_PTR CALLBACK ProgrammerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG:
      return OnInit(dialog) ? TRUE : FALSE;
    case WM_COMMAND:
      // The low word is the control id and the high word its notification code. Esc and the close
      // box also arrive here, as IDCANCEL.
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

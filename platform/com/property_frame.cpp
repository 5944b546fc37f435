/*
 * Builds one modal dialog out of a set of property pages and runs it. OleCreatePropertyFrame
 * collects the text lines of each page in page order, QvBuildPropertyFrame lays them out above an
 * OK button, and QvPropertyFrameProc ends the dialog. The finished template points into strings
 * and arrays held by the same frame struct, so that struct has to outlive the modal run.
 */
#include "property_frame.h"

#include <string.h>

#include <olectl.h>
#include <windows.h>

#include "property_page.h"

namespace {

// Dialog units.
const int kMargin = 7, kLineHeight = 8, kLineStep = 11, kTextWidth = 170;
const int kButtonWidth = 50, kButtonHeight = 14;

// Caption as Windows shows it: the object's name followed by "Properties".
std::string FrameCaption(LPCOLESTR name) {
  if (!name || name[0] == 0) return "Properties";
  // With length -1 the count includes the terminator, so L"Cam" gives 4 bytes; the resize below
  // cuts that back to 3 before the suffix is added.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, name, -1, NULL, 0, NULL, NULL);
  std::string text(bytes > 0 ? (size_t)bytes : 1, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, name, -1, &text[0], bytes, NULL, NULL);
  text.resize(strlen(text.c_str()));
  return text + " Properties";
}

}  // namespace

void QvBuildPropertyFrame(const std::string &caption, const std::vector<std::string> &lines,
                          QvPropertyFrameTemplate *frame) {
  // Copied first because the controls keep c_str() pointers into these copies. Changing lines or
  // caption later, or copying the frame, would leave pointers into the wrong storage.
  frame->caption = caption;
  frame->lines = lines;
  frame->controls.clear();
  int y = kMargin;
  for (size_t i = 0; i < frame->lines.size(); ++i) {
    frame->controls.push_back(
        {"STATIC", frame->lines[i].c_str(), kQvPropertyFrameFirstTextId + (int)i,
         (uint32_t)(WS_CHILD | WS_VISIBLE | SS_LEFT), 0, kMargin, y, kTextWidth, kLineHeight});
    y += kLineStep;
  }
  int width = kTextWidth + 2 * kMargin;
  // Two lines sit at y 7 and 18 and leave y at 29; this adds 3, so the button starts at 32 and the
  // dialog is 53 high.
  y += kLineStep - kLineHeight;
  frame->controls.push_back({"BUTTON", "OK", IDOK,
                             (uint32_t)(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON), 0,
                             (width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight});
  int height = y + kButtonHeight + kMargin;
  // Filled last: data() is stable only once no further push_back can move the controls.
  frame->dialog = {kQvPropertyFrameDialogId,
                   frame->caption.c_str(),
                   "MS Shell Dlg",
                   8,
                   (uint32_t)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
                   0,
                   0,
                   0,
                   width,
                   height,
                   frame->controls.data(),
                   frame->controls.size()};
}

INT_PTR CALLBACK QvPropertyFrameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

HRESULT WINAPI OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption,
                                      ULONG cObjects, LPUNKNOWN *lplpUnk, ULONG cPages,
                                      LPCLSID lpPageClsID, LCID, DWORD, LPVOID) {
  if (cObjects == 0 || !lplpUnk || !lplpUnk[0]) return E_INVALIDARG;
  if (cPages > 0 && !lpPageClsID) return E_POINTER;
  std::vector<std::string> lines;
  for (ULONG i = 0; i < cPages; ++i) {
    std::vector<std::string> page;
    HRESULT hr = qvsim::DescribePropertyPage(lpPageClsID[i], lplpUnk[0], &page);
    // One failing page gives up the whole frame before a dialog appears.
    if (FAILED(hr)) return hr;
    lines.insert(lines.end(), page.begin(), page.end());
  }
  QvPropertyFrameTemplate frame;
  QvBuildPropertyFrame(FrameCaption(lpszCaption), lines, &frame);
  intptr_t result = QvDialogBoxTemplate(&frame.dialog, hwndOwner, QvPropertyFrameProc, 0);
  // OK and Cancel both count as success; only -1 from the dialog call is a failure.
  return result == -1 ? E_FAIL : S_OK;
}

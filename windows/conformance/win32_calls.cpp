// The tables' own calls on Win32: a dialog template table becomes an
// in-memory DLGTEMPLATE run by DialogBoxIndirectParamW, and a control's
// state is what GetWindowText, IsWindowEnabled and BM_GETCHECK answer.
#include <windows.h>

#include <vector>

#include "driver.h"
#include "wine_driver.h"
#include "support/dialog_calls.h"

namespace uitest {
namespace {

// DLGTEMPLATE and its items: WORD-packed, every item DWORD-aligned.
class TemplateWriter {
 public:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const char *text) {
    for (wchar_t c : WideFromUtf8(text ? text : "")) Word(c);
    Word(0);
  }
  void Align() {
    if (words_.size() % 2) Word(0);
  }
  const DLGTEMPLATE *Get() const { return reinterpret_cast<const DLGTEMPLATE *>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

void Write(TemplateWriter *w, const QvDialogTemplate &d) {
  w->Dword(d.style);
  w->Dword(d.exStyle);
  w->Word(static_cast<WORD>(d.controlCount));
  for (int n : {d.x, d.y, d.cx, d.cy}) w->Word(static_cast<WORD>(n));
  w->Word(0);  // no menu
  w->Word(0);  // the dialog class
  w->Text(d.caption);
  if (d.style & DS_SETFONT) {
    w->Word(static_cast<WORD>(d.fontPointSize));
    w->Text(d.fontName);
  }
  for (size_t i = 0; i < d.controlCount; ++i) {
    const QvControlTemplate &c = d.controls[i];
    w->Align();
    w->Dword(c.style);
    w->Dword(c.exStyle);
    for (int n : {c.x, c.y, c.cx, c.cy}) w->Word(static_cast<WORD>(n));
    w->Word(static_cast<WORD>(c.id));
    w->Text(c.className);
    w->Text(c.text);
    w->Word(0);  // no creation data
  }
}

}  // namespace

INT_PTR RunTemplateDialog(const QvDialogTemplate *dialog, HWND owner, DLGPROC proc, LPARAM param) {
  TemplateWriter writer;
  Write(&writer, *dialog);
  return RunModalTemplate(writer.Get(), dialog->id, owner, proc, param);
}

bool ReadControl(HWND control, ControlState *out) {
  if (!IsWindow(control)) return false;
  int n = GetWindowTextLengthW(control);
  std::vector<wchar_t> text(n + 1);
  GetWindowTextW(control, text.data(), n + 1);
  out->text = Utf8FromWide(text.data());
  out->enabled = IsWindowEnabled(control) != FALSE;
  wchar_t name[16] = L"";
  GetClassNameW(control, name, 16);
  out->check = lstrcmpiW(name, L"Button") == 0 ? (int)SendMessageW(control, BM_GETCHECK, 0, 0) : 0;
  return true;
}

// The modal loop dispatches what the call posted before it next waits.
void SettleProgramCall() {}

bool LeftNothingBehind(HWND dialog) {
  return !IsWindow(dialog);
}

}  // namespace uitest

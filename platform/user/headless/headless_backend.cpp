/*
 * Runs modal dialogs without a screen by alternating between posted messages and user actions
 * drawn from a configured callback. One shared state holds the callbacks and whether the input has
 * run out, so once it is exhausted, later dialogs are closed without asking until
 * QvHeadlessConfigure is called again.
 */
#include "headless/headless_backend.h"

#include <stdio.h>

#include "headless/escape.h"
#include "input.h"

namespace {

struct Headless {
  QvHeadlessIo io;
  bool exhausted = false;
};

Headless &Self() {
  static Headless self;
  return self;
}

bool Open(std::string *) {
  return true;
}

// No input left: what the close box would do, then give up on the dialog.
void CloseForGood(HWND dialog) {
  if (QvUserClose(dialog) == QvInputDone) QvDispatchPosted();
  // The close may have ended the dialog, directly or through a posted message; only one still open
  // is abandoned.
  if (QvModalEnded(dialog)) return;
  QvWindowInfo info;
  QvGetWindowInfo(dialog, &info);
  QvHeadlessPrint("abandoned " + std::to_string(info.templateId));
  EndDialog(dialog, -1);
}

void RunModal(HWND dialog) {
  Headless &h = Self();
  while (!QvModalEnded(dialog)) {
    QvDispatchPosted();
    // Posted messages can end the dialog, and an action must not be taken from the input for a
    // dialog that is already over.
    if (QvModalEnded(dialog)) break;
    // One action per pass, so the messages it posts are dispatched before the next is requested.
    if (!h.exhausted && h.io.next && h.io.next(dialog)) continue;
    h.exhausted = true;
    CloseForGood(dialog);
  }
}

// Picks the row by box type and the column by the default-button bits: MB_YESNO with MB_DEFBUTTON2
// has column 1 and answers IDNO.
int DefaultAnswer(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},                        // MB_OK
      {IDOK, IDCANCEL, 0},                 // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},        // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},             // MB_YESNOCANCEL
      {IDYES, IDNO, 0},                    // MB_YESNO
      {IDRETRY, IDCANCEL, 0},              // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
  };
  static_assert(sizeof(kButtons) / sizeof(kButtons[0]) == MB_CANCELTRYCONTINUE + 1,
                "one row per box type");
  UINT kind = type & MB_TYPEMASK;
  if (kind > MB_CANCELTRYCONTINUE) kind = MB_OK;
  UINT def = (type >> 8) & 3;
  // A default beyond the buttons the box has falls back to the first, so MB_OK with MB_DEFBUTTON2
  // still answers IDOK.
  if (def > 2 || !kButtons[kind][def]) def = 0;
  return kButtons[kind][def];
}

int MessageBox(HWND, const char *text, const char *caption, UINT type) {
  QvHeadlessPrint("box " + QvQuote(caption) + " " + QvQuote(text));
  return DefaultAnswer(type);
}

void DialogEnded(int id, INT_PTR result) {
  QvHeadlessPrint("end " + std::to_string(id) + " " +
                  std::to_string(static_cast<long long>(result)));
}

bool Wait() {
  return false;
}

// Nothing to mirror: no window, change or focus hook.
const QvBackend kHeadless = [] {
  QvBackend b;
  b.name = "headless";
  b.open = Open;
  b.run_modal = RunModal;
  b.message_box = MessageBox;
  b.dialog_ended = DialogEnded;
  b.wait = Wait;
  return b;
}();

}  // namespace

void QvHeadlessConfigure(QvHeadlessIo io) {
  Headless &h = Self();
  h.io = std::move(io);
  h.exhausted = false;
}

const QvBackend *QvHeadlessBackend(void) {
  return &kHeadless;
}

void QvHeadlessPrint(const std::string &line) {
  Headless &h = Self();
  if (h.io.print) {
    h.io.print(line);
    return;
  }
  fputs(line.c_str(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

// The script thread: one script line each time the program waits for the
// user in a dialog, acting on the innermost one; message boxes are answered
// as they come, without a line. When the script runs out, each dialog left
// is closed as its close box would; one that stays open is abandoned: the
// line "abandoned ID", then it ends with -1.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "actions.h"
#include "driver.h"
#include "headless/script_parser.h"
#include "idle.h"
#include "names.h"

namespace {

// The script, read a line at a time as the dialogs ask for them.
class ScriptReader {
 public:
  bool Open(const char *path) {
    if (!path || !path[0]) return true;  // QV_UI=headless: no line at all
    if (strcmp(path, "-") == 0) {
      file_ = GetStdHandle(STD_INPUT_HANDLE);
      return true;
    }
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
  }
  bool ReadLine(std::string *line) {
    line->clear();
    if (!file_ || file_ == INVALID_HANDLE_VALUE) return false;
    for (;;) {
      if (at_ == size_) {
        DWORD got = 0;
        if (!ReadFile(file_, buffer_, sizeof buffer_, &got, nullptr) || got == 0)
          return !line->empty();
        at_ = 0;
        size_ = got;
      }
      char c = buffer_[at_++];
      if (c == '\n') return true;
      line->push_back(c);
    }
  }

 private:
  HANDLE file_ = nullptr;
  char buffer_[4096];
  DWORD at_ = 0, size_ = 0;
};

// The topmost enabled, visible dialog-class window of the UI thread that
// the driver does not know yet: a message box, or the property frame.
HWND FindNewDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      DriverUiThread(),
      [](HWND h, LPARAM p) -> BOOL {
        wchar_t name[16] = L"";
        GetClassNameW(h, name, 16);
        if (lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(h) || !IsWindowEnabled(h) ||
            DriverIsModal(h))
          return TRUE;
        *reinterpret_cast<HWND *>(p) = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The user presses the box's default button.
void AnswerBox(HWND box) {
  LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
  int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::string NamesPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n < sizeof path ? n : 0);
  size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && p.find_first_of("\\/", dot) == std::string::npos) p.resize(dot);
  return p + ".names";
}

HMODULE ThisModule() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &self);
  return self;
}

}  // namespace

DWORD WINAPI ScriptThread(LPVOID) {
  ScriptReader script;
  const char *path = getenv("QV_UI_SCRIPT");
  if (!script.Open(path)) {
    fprintf(stderr, "QV_UI_SCRIPT: cannot open %s\n", path);
    fflush(stderr);
    ExitProcess(2);
  }
  ControlNames names = ReadControlNames(NamesPath());
  DriverWaitUiThread(INFINITE);
  if (!InstallIdleHook(ThisModule(), DriverUiThread())) {
    fprintf(stderr, "script driver: cannot watch the program's thread\n");
    fflush(stderr);
    ExitProcess(2);
  }
  int lineNumber = 0;
  bool exhausted = false;
  std::pair<HWND, DWORD> hiddenSince(nullptr, 0);
  for (;;) {
    ModalWindow top;
    WaitIdle(DriverTopModal(&top) ? top.hwnd : nullptr);
    if (DriverOpenBoxes() > 0) {
      if (HWND box = FindNewDialog())
        AnswerBox(box);
      else
        Sleep(1);
      continue;
    }
    if (!DriverTopModal(&top)) {
      Sleep(1);  // between two dialogs, or on the way out
      continue;
    }
    if (top.frame && !top.hwnd) {
      if (HWND frame = FindNewDialog())
        DriverSetFrameWindow(frame);
      else
        Sleep(1);
      continue;
    }
    if (!top.hwnd) {
      Sleep(1);
      continue;
    }
    // A dialog without WS_VISIBLE is shown when its loop first finds the
    // queue empty, which our own markers can put off: the user acts once
    // it is on the screen (or after a while, on one kept hidden).
    if (!IsWindowVisible(top.hwnd) && hiddenSince.first != top.hwnd) {
      hiddenSince = {top.hwnd, GetTickCount()};
    }
    if (!IsWindowVisible(top.hwnd) && GetTickCount() - hiddenSince.second < 2000) {
      Sleep(1);
      continue;
    }
    std::string line;
    while (!exhausted) {
      if (!script.ReadLine(&line)) {
        exhausted = true;
        break;
      }
      ++lineNumber;
      QvScriptCommand command;
      std::string why;
      if (!QvParseScriptLine(ResolveControlNames(line, names), &command, &why)) {
        DriverPrint("error " + std::to_string(lineNumber) + ": " + why);
        break;
      }
      if (command.op == QvScriptOp::Nothing) continue;
      RunCommand(command, top.hwnd, lineNumber);
      break;
    }
    if (!exhausted) continue;
    // Out of lines: the close box, the boxes that may bring, then give up.
    if (PressCloseBox(top.hwnd)) {
      WaitIdle(top.hwnd);
      while (DriverOpenBoxes() > 0) {
        if (HWND box = FindNewDialog()) AnswerBox(box);
        WaitIdle(top.hwnd);
      }
    }
    if (!DriverIsModal(top.hwnd)) continue;
    DriverPrint("abandoned " + std::to_string(top.id));
    if (top.frame)
      PostMessageW(top.hwnd, WM_COMMAND, IDCANCEL, 0);
    else
      PostMessageW(top.hwnd, DriverEndMessage(), 0, 0);
  }
}

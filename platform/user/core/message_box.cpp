// MessageBoxA: modal; the backend shows it and answers.
#include <windows.h>

#include "backend.h"
#include "core/modal.h"

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const QvBackend *backend = QvGetBackend();
  if (!backend || !backend->message_box) return 0;
  if (owner && !IsWindow(owner)) owner = nullptr;
  qvu::ModalScope scope(owner);
  scope.Enter(nullptr);
  // Windows titles a box without caption "Error".
  int answer = backend->message_box(owner, text ? text : "", caption ? caption : "Error", type);
  scope.Leave(nullptr);
  return answer;
}

#include "device_watch.h"

#ifdef _WIN32
#include <windows.h>
#include <dbt.h>

#include <future>
#include <thread>
#endif

bool DeviceWatch::WaitForChange(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> hold(lock_);
  woken_.wait_for(hold, most, [this] { return changed_ || stopped_; });
  if (stopped_ || !changed_) return false;
  changed_ = false;
  return true;
}

void DeviceWatch::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  woken_.notify_all();
}

void DeviceWatch::Announce() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    changed_ = true;
  }
  woken_.notify_all();
}

#ifndef _WIN32

// The stand-in has no device notifications: the caller polls.
struct DeviceWatch::Listener {};

DeviceWatch::DeviceWatch() = default;
DeviceWatch::~DeviceWatch() = default;

#else

namespace {

// KSCATEGORY_CAPTURE {65E8773D-8F56-11D0-A3B9-00A0C9223196}: the interface
// class whose video devices DirectShow lists as video input devices (their
// device paths end in it).
const GUID kCaptureInterface = {
    0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

const wchar_t kWindowClass[] = L"QvToolDeviceWatch";

// An arrival or removal of a capture interface; the system also broadcasts
// volumes and ports to every top-level window, which are none of ours.
bool IsCaptureInterface(LPARAM lParam) {
  const auto *header = reinterpret_cast<const DEV_BROADCAST_HDR *>(lParam);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
  const auto *iface = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W *>(lParam);
  return IsEqualGUID(iface->dbcc_classguid, kCaptureInterface);
}

}  // namespace

struct DeviceWatch::Listener {
  DeviceWatch *watch = nullptr;
  DWORD threadId = 0;  // the loop's, for the destructor's WM_QUIT
  // Whether the window is there; kept here, as it outlives the thread.
  std::promise<bool> made;
  std::thread thread;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<Listener *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      case WM_DEVICECHANGE:
        // The tree's change carries no details (and comes whether or not a
        // notification is registered): any device may be a board.
        if (wParam == DBT_DEVNODES_CHANGED ||
            ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) &&
             IsCaptureInterface(lParam)))
          self->watch->Announce();
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // The window and the registration, the messages until WM_QUIT, and both
  // taken away on this thread, whose they are. No window: no loop.
  void Run() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    // A second watch of the process finds the class there.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      made.set_value(false);
      return;
    }
    // Top-level, never shown: a message-only window would get no broadcasts.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"qvtool device watch",
                                WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (!window) {
      made.set_value(false);
      return;
    }
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kCaptureInterface;
    // Null when the system will not register it: the tree's changes still come.
    HDEVNOTIFY notice = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    threadId = GetCurrentThreadId();
    made.set_value(true);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (notice) UnregisterDeviceNotification(notice);
    DestroyWindow(window);
  }
};

DeviceWatch::DeviceWatch() : listener_(new Listener) {
  listener_->watch = this;
  std::future<bool> made = listener_->made.get_future();
  listener_->thread = std::thread(&Listener::Run, listener_.get());
  // The window stands for every announcement from here on.
  announces_ = made.get();
  if (!announces_) listener_->thread.join();
}

DeviceWatch::~DeviceWatch() {
  if (!listener_->thread.joinable()) return;
  // Its thread made the window, so its thread destroys it, after the loop.
  while (!PostThreadMessageW(listener_->threadId, WM_QUIT, 0, 0) &&
         GetLastError() == ERROR_NOT_ENOUGH_QUOTA)
    Sleep(1);  // a full queue: the loop is draining it
  listener_->thread.join();
}

#endif

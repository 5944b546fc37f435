// Wakes the station when capture devices may have come or gone, so that a
// board plugged in is seen at once instead of at the next poll. On Windows a
// hidden top-level window of its own thread hears the system's device
// notifications (video capture interfaces arriving and leaving, and every
// change of the device tree); the Linux stand-in announces nothing, and the
// caller polls: WaitForChange then only paces it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class DeviceWatch {
 public:
  // Listening from the constructor's return on: a change announced after it
  // is not missed, even before the first WaitForChange.
  DeviceWatch();
  // Stops listening and joins the listener's thread.
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch &) = delete;
  DeviceWatch &operator=(const DeviceWatch &) = delete;

  // True as soon as the system has announced that the set of capture devices
  // may have changed since the last call returned (a true call takes the
  // announcement; several count as one); false once `most` passed without
  // one, or at once when Stop was called (before or during the wait). A
  // true is a hint to enumerate again, not a promise that anything changed.
  // One waiting thread at a time.
  bool WaitForChange(std::chrono::milliseconds most);
  // Ends the wait, now and for every later call; from any thread.
  void Stop();
  // Whether the system's notifications are heard: false on the stand-in, or
  // when the window could not be made; the caller must then poll.
  bool announces() const { return announces_; }

 private:
  struct Listener;  // the Windows side: the window, its thread, the registration
  void Announce();  // from the listener's thread

  std::mutex lock_;  // guards changed_ and stopped_
  std::condition_variable woken_;
  bool changed_ = false;
  bool stopped_ = false;
  bool announces_ = false;  // set once, in the constructor
  std::unique_ptr<Listener> listener_;
};

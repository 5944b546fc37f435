// The live updates of GET /events: the board workers Publish() JSON objects
// (the same ones --json prints), and every open event stream gets them in
// the order they were published, from its subscription on.
//
// Publish never blocks on, nor waits for, a client: it appends to each
// client's queue and, when that queue was empty, asks the server thread to
// write (a post, no I/O). A client whose queue is full (it stopped reading,
// or reads slower than the line publishes) is dropped there and then: its
// queue freed, its connection closed by the server. A client that vanished
// is noticed by the server (its socket ends) and unsubscribed; until then it
// costs one queue, bounded like any other.
//
// Safe from any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class EventHub {
 public:
  struct Limits {
    size_t queue = 4096;   // events waiting per client before it is dropped
    size_t clients = 64;   // open event streams at once
  };
  struct Counts {
    size_t clients = 0;
    uint64_t published = 0;
    uint64_t dropped = 0;  // clients dropped for a full queue
  };
  using Event = std::shared_ptr<const std::string>;

  EventHub() : EventHub(Limits()) {}
  explicit EventHub(Limits limits);
  EventHub(const EventHub &) = delete;
  EventHub &operator=(const EventHub &) = delete;

  void Publish(const std::string &json);
  Counts Count() const;

  // The server's side. A subscription is one client's queue.
  class Subscription {
   public:
    struct Queue;  // the hub's record of this client
    // Moves the waiting events to *out (in order); false once the client has
    // been dropped or the hub closed.
    bool Take(std::vector<Event> *out);
    bool Dropped() const;
    ~Subscription();  // unsubscribes

   private:
    friend class EventHub;
    std::shared_ptr<Queue> queue_;
    std::shared_ptr<struct HubState> hub_;
  };
  // `wake` is called (from a publishing thread, with the hub's lock held:
  // it must only post) when the queue turns non-empty or the client is
  // dropped. Null when the hub has its limit of clients or is closed.
  std::unique_ptr<Subscription> Subscribe(std::function<void()> wake);
  // Drops every client and takes no new one: after it returns no wake runs.
  void Close();

 private:
  std::shared_ptr<struct HubState> state_;
};

/*
 * Fans each published text out to one bounded queue per client and wakes a client's reader once
 * per batch. Subscribe adds a queue to the shared state, Publish fills it and calls wake, and Take
 * empties it and arms the next wake. A Subscription shares ownership of that state, so it can
 * still lock and unsubscribe after the hub object is gone.
 */
#include "event_hub.h"

#include <algorithm>
#include <utility>

struct EventHub::Subscription::Queue {
  std::deque<Event> events;
  std::function<void()> wake;
  // True from a wake until the next Take, so a burst of events costs one wake.
  bool wakePending = false;
  bool dropped = false;
};

// The one lock guards the client list, every client's queue and flags, and
// the counts. It is held only for list and queue operations and the wake's
// post: never across I/O.
struct HubState {
  explicit HubState(EventHub::Limits l) : limits(l) {}
  const EventHub::Limits limits;
  mutable std::mutex lock;
  std::vector<std::shared_ptr<EventHub::Subscription::Queue>> clients;
  uint64_t published = 0;
  uint64_t dropped = 0;
  bool closed = false;
};

namespace {

using Queue = EventHub::Subscription::Queue;

// With the lock held.
void Drop(HubState &hub, size_t index) {
  Queue &queue = *hub.clients[index];
  // The Subscription still holds this queue after it leaves the list; through this flag its next
  // Take learns of the drop.
  queue.dropped = true;
  queue.events.clear();
  if (!queue.wakePending) {
    queue.wakePending = true;
    queue.wake();
  }
  hub.clients.erase(hub.clients.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

EventHub::EventHub(Limits limits) : state_(std::make_shared<HubState>(limits)) {}

void EventHub::Publish(const std::string &json) {
  const Event event = std::make_shared<const std::string>(json);
  std::lock_guard<std::mutex> hold(state_->lock);
  HubState &hub = *state_;
  ++hub.published;
  for (size_t i = 0; i < hub.clients.size();) {
    Queue &queue = *hub.clients[i];
    // With a limit of 4096, the event that finds 4096 waiting drops the client. The erase in Drop
    // moves the next client into slot i, so i stays.
    if (queue.events.size() >= hub.limits.queue) {
      ++hub.dropped;
      Drop(hub, i);
      continue;
    }
    queue.events.push_back(event);
    if (!queue.wakePending) {
      queue.wakePending = true;
      queue.wake();
    }
    ++i;
  }
}

EventHub::Counts EventHub::Count() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  Counts counts;
  counts.clients = state_->clients.size();
  counts.published = state_->published;
  counts.dropped = state_->dropped;
  return counts;
}

std::unique_ptr<EventHub::Subscription> EventHub::Subscribe(std::function<void()> wake) {
  auto queue = std::make_shared<Subscription::Queue>();
  queue->wake = std::move(wake);
  std::lock_guard<std::mutex> hold(state_->lock);
  if (state_->closed || state_->clients.size() >= state_->limits.clients) return nullptr;
  state_->clients.push_back(queue);
  std::unique_ptr<Subscription> subscription(new Subscription);
  subscription->queue_ = queue;
  subscription->hub_ = state_;
  return subscription;
}

void EventHub::Close() {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->closed = true;
  while (!state_->clients.empty()) Drop(*state_, state_->clients.size() - 1);
}

bool EventHub::Subscription::Take(std::vector<Event> *out) {
  std::lock_guard<std::mutex> hold(hub_->lock);
  // Cleared under the lock that also empties the queue: the next event published calls wake again,
  // where a flag left set would leave it waiting unannounced.
  queue_->wakePending = false;
  if (queue_->dropped) return false;
  out->insert(out->end(), queue_->events.begin(), queue_->events.end());
  queue_->events.clear();
  return true;
}

bool EventHub::Subscription::Dropped() const {
  std::lock_guard<std::mutex> hold(hub_->lock);
  return queue_->dropped;
}

EventHub::Subscription::~Subscription() {
  std::lock_guard<std::mutex> hold(hub_->lock);
  auto &clients = hub_->clients;
  // Finds nothing to erase when the client was already dropped.
  clients.erase(std::remove(clients.begin(), clients.end(), queue_), clients.end());
}

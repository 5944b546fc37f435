// qvtool's one HTTP server (Boost.Beast): the station's and the line's pages.
//
// Start() binds the address (127.0.0.1 unless told otherwise; port 0 takes
// any free port) and serves on a thread of its own until Stop() or the
// destructor. Every answer comes from the route table (http_routes.h decides
// Host, method and path, and the headers every response carries) and from
// memory: nothing is read from disk. GET /events is added by the server: an
// event stream (text/event-stream, one `data: JSON` line and a blank line per
// event, `: keepalive` comments while idle, ended by closing the connection)
// fed by Events()->Publish(), which never waits for a client (event_hub.h).
//
// A stream gets every event published once its head is out, in order; past
// Limits::clients open streams a new one is answered 503.
//
// A request must arrive whole within requestTimeout, headers under 8 KiB and
// a body under 64 KiB, and parse as HTTP/1.x, or the connection is closed
// without an answer. Only 200s keep the connection for the next request.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "event_hub.h"
#include "http_routes.h"
#include "listen_address.h"

class HttpServer {
 public:
  struct Options {
    EventHub::Limits events;
    std::chrono::milliseconds heartbeat{15000};  // comment on an idle stream
    // How long an event may wait for the ones after it, to go out in one
    // write: the bound on a tile's delay, and what keeps a post (a system
    // call) out of nearly every Publish. 0: every wake writes at once.
    std::chrono::milliseconds coalesce{10};
    std::chrono::milliseconds requestTimeout{30000};
  };

  // Null and *error ("cannot listen on 127.0.0.1:8080: Address already in
  // use") when the address cannot be had.
  static std::unique_ptr<HttpServer> Start(const ListenAddress &address, std::vector<Route> routes,
                                           const Options &options, std::string *error);
  ~HttpServer();  // Stop()
  HttpServer(const HttpServer &) = delete;
  HttpServer &operator=(const HttpServer &) = delete;

  // Where it listens, the port as bound: "http://127.0.0.1:43127/". The
  // command says it on start ("serving http://127.0.0.1:43127/").
  std::string Url() const;
  uint16_t Port() const { return bound_.port; }
  const std::shared_ptr<EventHub> &Events() const { return events_; }
  // Closes every connection and the listener; returns once the server
  // thread has ended. Publish() stays safe (and reaches no one) after it.
  void Stop();

  struct Impl;

 private:
  HttpServer() = default;
  ListenAddress bound_;
  std::shared_ptr<EventHub> events_;
  std::unique_ptr<Impl> impl_;
};

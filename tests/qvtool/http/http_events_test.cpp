// GET /events: what a client receives, and what clients that stop reading
// or vanish cost the board workers that publish (nothing: Publish never
// waits for one).
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "http_client.h"
#include "http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<HttpServer> StartServer(HttpServer::Options options = HttpServer::Options()) {
  std::string error;
  auto server = HttpServer::Start(ListenAddress{"127.0.0.1", 0, false}, {}, options, &error);
  EXPECT_NE(server, nullptr) << error;
  return server;
}

// Polls until `done` holds or a generous deadline passes.
template <typename Condition>
bool Eventually(Condition done, std::chrono::seconds patience = std::chrono::seconds(20)) {
  const auto deadline = Clock::now() + patience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string Numbered(size_t n) {
  // About 200 bytes, as a board's result line is.
  return "{\"seq\":" + std::to_string(n) + ",\"pad\":\"" + std::string(180, 'x') + "\"}";
}

long SeqOf(const std::string &data) {
  if (data.compare(0, 7, "{\"seq\":") != 0) return -1;
  return std::stol(data.substr(7));
}

TEST(HttpEvents, ArriveInOrderAsDataLines) {
  auto server = StartServer();
  ASSERT_NE(server, nullptr);
  EventClient client(server->Port());
  EXPECT_EQ(client.Head().result_int(), 200);
  EXPECT_EQ(std::string(client.Head()["Content-Type"]), "text/event-stream");
  EXPECT_EQ(std::string(client.Head()["Cache-Control"]), "no-store");
  EXPECT_EQ(std::string(client.Head()["Content-Security-Policy"]).rfind("default-src 'none'", 0), 0u);

  // Subscribed once the head is out: everything from here on arrives.
  static const char *const kEvents[] = {"{\"port\":\"1-1\",\"state\":\"working\"}", "{\"n\":2}",
                                        "{\"line\":\"a\nb\"}", "{\"n\":4}"};
  for (const char *event : kEvents) server->Events()->Publish(event);
  static const char *const kLines[] = {"data: {\"port\":\"1-1\",\"state\":\"working\"}", "", "data: {\"n\":2}", "",
                                       "data: {\"line\":\"a", "data: b\"}", "", "data: {\"n\":4}", ""};
  for (const char *expected : kLines) {
    std::string line;
    ASSERT_TRUE(client.ReadLine(&line));
    EXPECT_EQ(line, expected);
  }
  for (size_t i = 0; i < 1000; ++i) server->Events()->Publish(Numbered(i));
  for (long i = 0; i < 1000; ++i) {
    std::string data;
    ASSERT_TRUE(client.ReadData(&data));
    ASSERT_EQ(SeqOf(data), i);
  }
}

TEST(HttpEvents, IdleStreamGetsHeartbeats) {
  HttpServer::Options options;
  options.heartbeat = std::chrono::milliseconds(30);
  auto server = StartServer(options);
  ASSERT_NE(server, nullptr);
  EventClient client(server->Port());
  std::string line;
  ASSERT_TRUE(client.ReadLine(&line));
  EXPECT_EQ(line, ": keepalive");
  ASSERT_TRUE(client.ReadLine(&line));
  EXPECT_EQ(line, "");
}

TEST(HttpEvents, AVanishedClientIsForgottenWithoutAnEvent) {
  HttpServer::Options options;
  options.heartbeat = std::chrono::hours(1);  // nor a heartbeat's failing write
  auto server = StartServer(options);
  ASSERT_NE(server, nullptr);
  EventClient client(server->Port());
  EXPECT_EQ(server->Events()->Count().clients, 1u);
  client.Vanish();
  EXPECT_TRUE(Eventually([&] { return server->Events()->Count().clients == 0; }));
}

TEST(HttpEvents, ClientsAreCounted) {
  HttpServer::Options options;
  options.events.clients = 2;
  auto server = StartServer(options);
  ASSERT_NE(server, nullptr);
  EventClient first(server->Port()), second(server->Port());
  EventClient third(server->Port());
  EXPECT_EQ(third.Head().result_int(), 503);
  first.Vanish();
  ASSERT_TRUE(Eventually([&] { return server->Events()->Count().clients == 1; }));
  EventClient fourth(server->Port());
  EXPECT_EQ(fourth.Head().result_int(), 200);
}

// The board workers' view: 100000 events while one client stops reading and
// another vanishes mid-burst. The one still reading gets every event in
// order; the one that stopped is dropped when its queue is full and got a
// gapless start of the stream; the publisher never waited for either.
TEST(HttpEvents, SlowAndVanishedClientsCostThePublisherNothing) {
  const size_t kEvents = 100000;
  HttpServer::Options options;
  options.events.queue = 4096;
  auto server = StartServer(options);
  ASSERT_NE(server, nullptr);
  const uint16_t port = server->Port();

  EventClient slow(port, 4096);  // never reads until the end
  EventClient vanishing(port);
  EventClient reader(port);
  ASSERT_EQ(server->Events()->Count().clients, 3u);

  std::atomic<long> received{-1};
  std::atomic<bool> inOrder{true};
  std::thread reading([&] {
    std::string data;
    for (long expected = 0; expected < static_cast<long>(kEvents); ++expected) {
      if (!reader.ReadData(&data) || SeqOf(data) != expected) {
        inOrder = false;
        return;
      }
      received = expected;
    }
  });

  // The test, not the hub, keeps the burst within what a reader on this
  // machine (a sanitizer's, Wine's) can take, so that only the slow client
  // overflows; only the time inside Publish is the publisher's cost.
  const long kWindow = 1000;
  Clock::duration inPublish{};
  Clock::duration longest{};
  std::atomic<bool> published{false};
  std::thread publisher([&] {
    for (size_t i = 0; i < kEvents; ++i) {
      while (inOrder && static_cast<long>(i) - received > kWindow) std::this_thread::yield();
      if (i == 1000) vanishing.Vanish();  // its queue is far from full
      const std::string event = Numbered(i);
      const auto start = Clock::now();
      server->Events()->Publish(event);
      const auto took = Clock::now() - start;
      inPublish += took;
      if (took > longest) longest = took;
    }
    published = true;
  });
  if (!Eventually([&] { return published.load(); }, std::chrono::seconds(90))) {
    // A publisher stuck on the client that stopped reading: let it go.
    ADD_FAILURE() << "Publish waited for a client";
    slow.Vanish();
  }
  publisher.join();
  reading.join();
  const double seconds = std::chrono::duration<double>(inPublish).count();
  std::printf("100000 events: %.3f s in Publish, longest %.3f ms\n", seconds,
              std::chrono::duration<double, std::milli>(longest).count());
  // A Publish that waited for a client would wait for seconds at least.
  EXPECT_LT(longest, std::chrono::milliseconds(500));
#ifdef _WIN32
  // Under Wine on a busy machine a Publish has cost up to 66 us on average
  // (its allocation and lock reach the wineserver when contended).
  EXPECT_LT(seconds, 20.0);
#else
  EXPECT_LT(seconds, 2.0);
#endif
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(received, static_cast<long>(kEvents) - 1);

  const EventHub::Counts counts = server->Events()->Count();
  EXPECT_EQ(counts.published, kEvents);
  EXPECT_TRUE(Eventually([&] { return server->Events()->Count().clients == 1; }));  // the reader
  ASSERT_GE(counts.dropped, 1u);  // the slow one (the vanished one may have been, too)

  // What the slow client has: the stream's start without a gap, then its end.
  long next = 0;
  std::string data;
  while (slow.ReadData(&data)) {
    ASSERT_EQ(SeqOf(data), next);
    ++next;
  }
  EXPECT_GT(next, 0);
  EXPECT_LT(next, static_cast<long>(kEvents));
}

// Stopping the server while workers still publish and a client listens.
TEST(HttpEvents, StopsUnderAPublisher) {
  auto server = StartServer();
  ASSERT_NE(server, nullptr);
  EventClient client(server->Port());
  std::shared_ptr<EventHub> events = server->Events();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (size_t i = 0; !stop; ++i) {
      events->Publish(Numbered(i));
      if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a line's pace, not a flood
    }
  });
  std::string data;
  const bool gotOne = client.ReadData(&data);
  server.reset();
  while (client.ReadData(&data)) {
  }
  stop = true;
  worker.join();
  EXPECT_TRUE(gotOne);
  EXPECT_EQ(events->Count().clients, 0u);
  EXPECT_GT(events->Count().published, 0u);
}

}  // namespace

// qvtool station: every board programmed the moment it is plugged in, each
// port on its own, until Ctrl-C (or --count boards are finished).
#include <chrono>
#include <mutex>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "commands.h"
#include "device_session.h"
#include "device_watch.h"
#include "http_server.h"
#include "interrupts.h"
#include "listen_address.h"
#include "sha256.h"
#include "station_page.h"
#include "station_display.h"
#include "station_ports.h"
#include "station_setup.h"
#include "station_workers.h"

namespace {

// How often the devices are looked at when the system announces nothing:
// an arrival is seen within this (the simulated hub itself follows its file
// every 50 ms). When it does announce, a look follows each announcement,
// and one a second catches whatever it did not announce.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
constexpr auto kLookAnyway = std::chrono::seconds(1);
// The longest the watcher waits between its other duties: Ctrl-C, the
// frame, --count reached.
constexpr auto kWakeEvery = std::chrono::milliseconds(100);
// The terminal's frame is drawn again at most this often.
constexpr auto kDrawEvery = std::chrono::milliseconds(100);

// --count: decimal, 1 or more.
bool ParseCount(const std::string &text, uint64_t *count) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *count = std::strtoull(text.c_str(), nullptr, 10);
  return *count >= 1;
}

// The SHA-256 of the image file as it is on disk (what sha256sum says).
std::string FileSha256(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Sha256Hex(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

}  // namespace

int RunStation(const CommandLine &cl, ToolOutput &out) {
  uint64_t count = 0;
  if (cl.Has("--count") && !ParseCount(cl.Value("--count"), &count)) {
    out.Error(UsageMistake(cl, "--count: a decimal number from 1 to 999999999"));
    return kExitUsage;
  }
  ListenAddress address;
  std::string error;
  if (cl.Has("--http") && !ParseListenAddress(cl.Value("--http"), &address, &error)) {
    out.Error(UsageMistake(cl, "--http: " + error));
    return kExitUsage;
  }
  StationSetup setup;
  if (const int status = ReadWriteOptions(cl, cl.words[1], out, &setup)) return status;
  WriteRun &run = setup.run;
  run.progress = false;  // the station shows its ports, not a transfer's words
  ComSession com;
  if (const int status = OpenStationFiles(cl, out, &setup)) return status;
  WatchInterrupts();

  TerminalSize size;  // the terminal's now; LiveFrame follows it
  const bool screen = !out.json() && StationTerminal(&size);
  const std::string station = cl.Value("--station", HostName().c_str());
  StationPorts ports;
  // The page reads the port table on the server's thread and gets every
  // event as it is told; the workers never wait for it (EventHub).
  std::unique_ptr<HttpServer> server;
  if (cl.Has("--http")) {
    StationPage page;
    page.station = station;
    page.imageFile = setup.imageFile;
    page.imageSha256 = FileSha256(setup.imageFile);
    page.snapshot = [&ports](StationCounts *counts) { return ports.Rows(StationPorts::Clock::now(), counts); };
    server = HttpServer::Start(address, StationRoutes(page), HttpServer::Options(), &error);
    if (!server) {
      out.Error(error);
      return kExitUsage;
    }
    out.Note("serving " + server->Url());
  }
  // Events are lines of their own with --json or without a terminal (on a
  // terminal the ports' frame shows them), told one at a time so that the
  // page's stream has the lines' order (Publish only queues: nothing waits
  // here for a client).
  std::mutex telling;
  const StationWorkers::EventFn event = [&](const std::string &text, const JsonLine &json) {
    std::lock_guard<std::mutex> hold(telling);
    if (!screen) out.Result(text, json);
    if (server) server->Events()->Publish(json.Text());
  };
  StationWorkers workers(run, out, ports, event, count);
  if (!screen) out.Note("station " + station + ": programming every board plugged in with " + setup.imageFile +
                        (count != 0 ? " until " + std::to_string(count) + " are finished" : "; Ctrl-C ends"));
  std::unique_ptr<LiveFrame> frame;
  if (screen) frame.reset(new LiveFrame(station, ports, kDrawEvery));
  DeviceWatch watch;
  auto lookedAt = std::chrono::steady_clock::time_point();
  bool announced = true;  // the first look: the boards already plugged in
  while (InterruptSignal() == 0 && (count == 0 || workers.finished() < count)) {
    const auto now = std::chrono::steady_clock::now();
    if (!watch.announces() || announced || now - lookedAt >= kLookAnyway) {
      workers.Look(ListPlaces());
      lookedAt = now;
    }
    announced = watch.WaitForChange(watch.announces() ? kWakeEvery : kLookEvery);
  }
  // The boards in hand finish, or fail "interrupted" after Ctrl-C.
  workers.Join();
  frame.reset();  // after its last frame, the end's
  if (server) server->Stop();
  if (setup.book) setup.book->Close();
  if (const int signal = InterruptSignal()) return 128 + signal;
  return workers.failed() != 0 ? kExitFailed : kExitOk;
}

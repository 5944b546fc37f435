// qvtool ledger serve --http ADDR:PORT: the line's live page, read-only (a
// SELECT-only role serves it: no DDL, no write, no station lease).
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "commands.h"
#include "http_server.h"
#include "interrupts.h"
#include "ledger_store.h"
#include "line_api.h"
#include "line_page.h"
#include "text_codepage.h"

namespace {

// The one connection the pages read through: one request at a time (the
// server has one thread; the lock makes it so whatever it has), opened
// again when the database dropped it.
class LineSource {
 public:
  LineSource(std::string connection, std::unique_ptr<Ledger> ledger, ToolOutput &out)
      : connection_(std::move(connection)), ledger_(std::move(ledger)), out_(out) {}

  // Runs read on the ledger; once more on a new connection when the old
  // one was lost. A failure is said on standard error (its text never holds
  // the password) and never to the browser.
  template <typename Read>
  bool With(const Read &read) {
    std::lock_guard<std::mutex> hold(lock_);
    for (int round = 0; round < 2; ++round) {
      std::string error;
      if (!ledger_) ledger_ = Ledger::Open(connection_, &error, false);
      if (ledger_ && read(*ledger_, &error)) return true;
      if (ledger_ && !ledger_->lost()) {
        out_.Note(error);
        return false;
      }
      ledger_.reset();
      if (round == 1) out_.Note(error);
    }
    return false;
  }

  // The line's figures, read at most once a second however many pages ask.
  bool Line(int64_t *now, LineReport *report) {
    std::lock_guard<std::mutex> hold(lineLock_);
    const auto at = std::chrono::steady_clock::now();
    if (!lineRead_ || at - lineAt_ >= kLineFresh) {
      const int64_t asked = static_cast<int64_t>(std::time(nullptr));
      lineRead_ = With([&](Ledger &l, std::string *e) { return l.Line(asked, &line_, e); });
      if (!lineRead_) return false;
      lineNow_ = asked;
      lineAt_ = at;
    }
    *now = lineNow_;
    *report = line_;
    return true;
  }

 private:
  std::mutex lock_;
  const std::string connection_;
  std::unique_ptr<Ledger> ledger_;
  ToolOutput &out_;
  static constexpr std::chrono::seconds kLineFresh{1};
  std::mutex lineLock_;  // taken before lock_, never after it
  bool lineRead_ = false;
  std::chrono::steady_clock::time_point lineAt_;
  int64_t lineNow_ = 0;
  LineReport line_;
};

std::vector<Route> LineRoutes(LineSource &source) {
  return {
      {"/",
       [&source](const Request &) {
         LineReport report;
         int64_t now = 0;
         if (!source.Line(&now, &report)) return StatusResponse(503);
         return HtmlResponse(LinePage(report, now));
       }},
      {"/api/line",
       [&source](const Request &) {
         LineReport report;
         int64_t now = 0;
         if (!source.Line(&now, &report)) return StatusResponse(503);
         return JsonResponse(LineJson(report));
       }},
      {"/api/boards/{}",
       [&source](const Request &request) {
         std::vector<LedgerRow> rows;
         // The serial goes to the database as a bound value only.
         if (!source.With(
                 [&](Ledger &l, std::string *e) { return l.SerialRows(request.param, &rows, e); }))
           return StatusResponse(503);
         if (rows.empty()) return StatusResponse(404);
         return JsonResponse(BoardsJson(request.param, rows));
       }},
  };
}

}  // namespace

int RunLedgerServe(const CommandLine &cl, ToolOutput &out) {
  ListenAddress address;
  std::string error;
  if (!ParseListenAddress(cl.Value("--http"), &address, &error)) {
    out.Error(UsageMistake(cl, "--http: " + error));
    return kExitUsage;
  }
  std::string connection;
  if (const int named = LedgerConnectionString(cl, out, &connection)) return named;
  std::unique_ptr<Ledger> ledger;
  // Reached, and its tables there, before anything is served.
  ledger = Ledger::Open(connection, &error, false);
  if (!ledger) {
    out.Error(error);
    return kExitNoDevice;
  }
  WatchInterrupts();
  LineSource source(connection, std::move(ledger), out);
  std::unique_ptr<HttpServer> server =
      HttpServer::Start(address, LineRoutes(source), HttpServer::Options(), &error);
  if (!server) {
    out.Error(error);
    return kExitFailed;
  }
  out.Note("serving " + server->Url());
  while (!InterruptSignal()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server->Stop();
  return 128 + InterruptSignal();
}

/*
 * Turns a line report or a set of ledger rows into one line of JSON text. LineJson and BoardsJson
 * build a tree of json values from their arguments, share Rows so that a ledger row looks the same
 * in both answers, and hand the finished tree to Text, the one place where it becomes a string. No
 * state is kept between calls. Objects come out with their keys in alphabetical order, not in the
 * order written here.
 */
#include "line_api.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// One ledger row, its device path as "port" (what the station's page calls it).
json Row(const LedgerRow &r) {
  return json{{"id", r.id},
              {"serial", r.serial},
              {"pattern", r.pattern},
              {"number", r.number},
              {"station", r.station},
              {"device", r.device},
              {"port", r.devicePath},
              {"image_sha256", r.imageSha256},
              {"backup_sha256", r.backupSha256},
              {"words_written", r.wordsWritten},
              {"state", r.state},
              {"error", r.error},
              {"started_utc", r.startedUtc},
              {"ended_utc", r.endedUtc},
              {"attempt_of", r.attemptOf}};
}

json Rows(const std::vector<LedgerRow> &rows) {
  // Made an array from the start: a json left unset is null, so an empty list would come out as
  // null instead of [].
  json list = json::array();
  for (const LedgerRow &r : rows) list.push_back(Row(r));
  return list;
}

// Verified over everything that ended today, 0..1; null before the first result.
json Yield(const LineReport::Station &s) {
  const int64_t ended = s.verifiedToday + s.failedToday;
  if (ended == 0) return nullptr;
  // 3 verified and 1 failed give 0.75; the casts keep this from being a whole-number division.
  return static_cast<double>(s.verifiedToday) / static_cast<double>(ended);
}

std::string Text(const json &value) {
  // A ledger's bytes need not be UTF-8: replaced, never a throw.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string LineJson(const LineReport &report) {
  json stations = json::array();
  for (const LineReport::Station &s : report.stations) {
    json hours = json::array();
    // Oldest hour first, as the page's chart reads the same figures.
    for (int64_t n : s.perHour) hours.push_back(n);
    stations.push_back({{"station", s.station},
                        {"verified_today", s.verifiedToday},
                        {"failed_today", s.failedToday},
                        {"verified_last_hour", s.verifiedLastHour},
                        {"failed_last_hour", s.failedLastHour},
                        {"per_hour", hours},
                        {"yield", Yield(s)}});
  }
  json patterns = json::array();
  for (const LineReport::Pattern &p : report.patterns) {
    json gaps = json::array();
    for (const AuditReport::Gap &g : report.audit.gaps) {
      // One list of gaps serves all patterns, so each picks out its own. A gap goes in as [number,
      // last], a gap of one number as [7,7].
      if (g.pattern == p.pattern) gaps.push_back({g.number, g.last});
    }
    patterns.push_back(
        {{"pattern", p.pattern}, {"next", p.next}, {"gaps", gaps}, {"abandoned", p.abandoned}});
  }
  json duplicates = json::array();
  for (const AuditReport::Duplicate &d : report.audit.duplicates) {
    duplicates.push_back({{"serial", d.serial}, {"rows", Rows(d.rows)}});
  }
  json failures = json::array();
  for (const LineReport::Failure &f : report.failures)
    failures.push_back({{"reason", f.reason}, {"count", f.count}});
  return Text(json{{"stations", stations},
                   {"patterns", patterns},
                   {"duplicates", duplicates},
                   {"open", Rows(report.audit.unfinished)},
                   {"abandoned", Rows(report.abandoned)},
                   {"failures", failures}});
}

std::string BoardsJson(const std::string &serial, const std::vector<LedgerRow> &rows) {
  // The serial comes from the request and may itself hold bytes that are not UTF-8, which Text
  // replaces too.
  return Text(json{{"serial", serial}, {"rows", Rows(rows)}});
}

/*
 * Builds the line's page as HTML text from one report and one time. LinePage joins the header with
 * its audit badge, the station cards with their bar charts, and the lists; each helper returns a
 * finished fragment for its caller to put in place. Text from the ledger goes through Element,
 * which escapes it, while tags and attributes are written as they stand. No state is kept between
 * calls, and the report is only read.
 */
#include "line_page.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "html_text.h"
#include "utc_text.h"

namespace {

// Sized for a 1280x800 screen: four station cards a row, the lists two by two.
const char kStyle[] =
    "body{margin:0;font:13px/1.35 system-ui,sans-serif;color:#222;background:#f4f5f7}"
    "header{display:flex;gap:16px;align-items:center;padding:8px "
    "16px;background:#23303d;color:#fff}"
    "h1{font-size:18px;margin:0}"
    "#audit{margin:0;padding:2px 8px;border-radius:4px;font-weight:600}"
    ".good{background:#2e7d32;color:#fff}.warn{background:#f9a825;color:#000}.bad{background:#"
    "c62828;color:#fff}"
    "#status{font-size:12px;opacity:.85;padding:2px 6px}"
    "#search{margin-left:auto;width:240px;padding:4px 6px;font:inherit}"
    "main{padding:8px 16px}"
    "#stations{display:grid;grid-template-columns:repeat(auto-fill,minmax(296px,1fr));gap:8px}"
    ".station,section.list{background:#fff;border:1px solid #d0d4da;border-radius:6px;padding:6px "
    "8px}"
    "h2{font-size:14px;margin:0 0 2px;overflow-wrap:anywhere}"
    "h3{font-size:13px;margin:0 0 4px}"
    ".lists{display:grid;grid-template-columns:1fr 1fr;gap:8px;margin-top:8px}"
    "section.list{overflow:auto;max-height:240px}"
    "#board{grid-column:1/-1}#board:empty{display:none}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{text-align:left;padding:1px 6px;border-bottom:1px solid #eee;overflow-wrap:anywhere}"
    "table.figures{width:auto}td.failed{color:#c62828}.yield{margin:2px 0;font-weight:600}"
    "#duplicates tr.dup td{color:#c62828;font-weight:600}"
    ".none{color:#777;margin:0}"
    ".bar{fill:#1565c0}.chart text{font-size:10px;text-anchor:middle;fill:#555}.chart "
    "text.hour{text-anchor:start}";

// In the chart's units: each hour gets a column 24 wide, and the tallest bar is 64 high and stands
// on y 76. It then tops out at y 12, which leaves room for its count at y 10; the hour labels go
// below the base at y 89.
constexpr int kStep = 24, kBar = 64, kBase = 76;
constexpr size_t kListed = kAuditListed;

// Only text is escaped. tag and attributes go out as they are, so they may hold nothing from the
// ledger, only fixed words and numbers.
std::string Element(const char *tag, const std::string &attributes, const std::string &text) {
  return std::string("<") + tag + attributes + ">" + EscapeHtml(text) + "</" + tag + ">";
}

std::string Plural(size_t n, const std::string &one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string YieldText(int64_t verified, int64_t failed) {
  const int64_t ended = verified + failed;
  if (ended == 0) return "yield \u2013";
  // Tenths of a percent, rounded to the nearest in whole numbers by adding half the divisor: 2
  // verified and 1 failed give (4000 + 3) / 6 = 667, shown as 66.7 %.
  const int64_t permille = (2000 * verified + ended) / (2 * ended);
  return "yield " + std::to_string(permille / 10) + "." + std::to_string(permille % 10) + " %";
}

std::string Chart(const int64_t (&hours)[kLineHours], int64_t now) {
  const int64_t max = *std::max_element(hours, hours + kLineHours);
  std::string s = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kLineHours * kStep) +
                  " 92\" width=\"" + std::to_string(kLineHours * kStep) +
                  "\" height=\"92\" xmlns=\"http://www.w3.org/2000/svg\">";
  for (int i = 0; i < kLineHours; ++i) {
    const int64_t n = hours[i];
    const int h = BarHeight(n, max);
    // Column 0 is the oldest hour and the last one ends at now, so the hours are counted back from
    // now, not from the full hour: at 14:20 the last bar covers 13:20 to 14:20.
    const std::string from = UtcText(now - int64_t(kLineHours - i) * 3600, "%H:%M");
    const std::string to = UtcText(now - int64_t(kLineHours - 1 - i) * 3600, "%H:%M");
    const int mid = i * kStep + kStep / 2;
    s += "<rect class=\"bar\" x=\"" + std::to_string(i * kStep + 2) + "\" y=\"" +
         std::to_string(kBase - h) + "\" width=\"" + std::to_string(kStep - 4) + "\" height=\"" +
         std::to_string(h) + "\" data-hour=\"" + from + "\" data-count=\"" + std::to_string(n) +
         "\">" +
         Element("title", "", from + "\u2013" + to + " UTC: " + std::to_string(n) + " verified") +
         "</rect>";
    if (n > 0) {
      s += Element("text",
                   " class=\"count\" x=\"" + std::to_string(mid) + "\" y=\"" +
                       std::to_string(kBase - h - 2) + "\"",
                   std::to_string(n));
    }
    // A label such as 13:20 is about as wide as a column or wider, so only every third hour gets
    // one.
    if (i % 3 == 0)
      s += Element("text", " class=\"hour\" x=\"" + std::to_string(i * kStep + 2) + "\" y=\"89\"",
                   from);
  }
  return s + "</svg>";
}

std::string Stations(const LineReport &r, int64_t now) {
  std::string s = "<section id=\"stations\">";
  if (r.stations.empty()) s += Element("p", " class=\"none\"", "no results in the last 12 hours");
  for (const LineReport::Station &st : r.stations) {
    s += "<div class=\"station\">" + Element("h2", "", st.station) +
         "<table class=\"figures\"><tr><th></th><th>verified</th><th>failed</th></tr>"
         "<tr><th>today</th><td class=\"verified\">" +
         std::to_string(st.verifiedToday) + "</td><td class=\"failed\">" +
         std::to_string(st.failedToday) +
         "</td></tr><tr><th>last hour</th><td class=\"verified\">" +
         std::to_string(st.verifiedLastHour) + "</td><td class=\"failed\">" +
         std::to_string(st.failedLastHour) + "</td></tr></table>" +
         Element("p", " class=\"yield\"", YieldText(st.verifiedToday, st.failedToday)) +
         Chart(st.perHour, now) + "</div>";
  }
  return s + "</section>";
}

using Cells = std::vector<std::string>;

// As the script's list(): title and count, a table of text cells.
std::string List(const char *id, const std::string &title, size_t count, const Cells &heads,
                 const std::vector<Cells> &rows, const char *rowClass = nullptr) {
  // count is passed apart from rows because one duplicate serial takes several rows: one serial on
  // three rows is titled (1). From kListed on, the title shows kListed and a plus, also when count
  // is exactly that.
  std::string s =
      std::string("<section class=\"list\" id=\"") + id + "\">" +
      Element("h3", "",
              title + " (" +
                  (count >= kListed ? std::to_string(kListed) + "+" : std::to_string(count)) + ")");
  if (rows.empty()) return s + Element("p", " class=\"none\"", "none") + "</section>";
  s += "<table><tr>";
  for (const std::string &h : heads) s += Element("th", "", h);
  s += "</tr>";
  const std::string tr = rowClass ? std::string("<tr class=\"") + rowClass + "\">" : "<tr>";
  for (const Cells &cells : rows) {
    s += tr;
    for (const std::string &c : cells) s += Element("td", "", c);
    s += "</tr>";
  }
  return s + "</table></section>";
}

std::string Audit(const LineReport &r) {
  // Duplicates outrank open reservations: with both, the badge is bad and names both, as in
  // "audit: 2 duplicate serials, 1 open reservation".
  const size_t d = r.audit.duplicates.size(), o = r.audit.unfinished.size();
  if (d > 0)
    return Element("p", " id=\"audit\" class=\"bad\"",
                   "audit: " + Plural(d, "duplicate serial") +
                       (o ? ", " + Plural(o, "open reservation") : ""));
  if (o > 0)
    return Element("p", " id=\"audit\" class=\"warn\"", "audit: " + Plural(o, "open reservation"));
  return Element("p", " id=\"audit\" class=\"good\"", "audit: ok");
}

std::string GapsText(const std::string &pattern, const std::vector<AuditReport::Gap> &gaps) {
  std::string text;
  for (const AuditReport::Gap &g : gaps) {
    if (g.pattern != pattern) continue;
    if (!text.empty()) text += ", ";
    // number and last both belong to the gap: 5 to 5 and 8 to 10 become "5, 8–10".
    text += g.number == g.last ? std::to_string(g.number)
                               : std::to_string(g.number) + "\u2013" + std::to_string(g.last);
  }
  return text;
}

std::string Lists(const LineReport &r) {
  std::vector<Cells> dups, patterns, failures, open, abandoned;
  for (const AuditReport::Duplicate &d : r.audit.duplicates) {
    for (const LedgerRow &row : d.rows)
      dups.push_back({d.serial, std::to_string(row.id), row.station, row.devicePath, row.state,
                      row.startedUtc});
  }
  for (const LineReport::Pattern &p : r.patterns)
    patterns.push_back({p.pattern, std::to_string(p.next), GapsText(p.pattern, r.audit.gaps),
                        std::to_string(p.abandoned)});
  for (const LineReport::Failure &f : r.failures)
    failures.push_back({f.reason, std::to_string(f.count)});
  for (const LedgerRow &row : r.audit.unfinished)
    open.push_back({row.serial, row.station, row.devicePath, row.startedUtc});
  for (const LedgerRow &row : r.abandoned)
    abandoned.push_back({row.serial, row.station, row.devicePath, row.endedUtc, row.error});
  // The board section has to be written without any content, even a space: the style hides it by
  // #board:empty.
  return "<div class=\"lists\"><section class=\"list\" id=\"board\"></section>" +
         List("duplicates", "duplicate serials", r.audit.duplicates.size(),
              {"serial", "row", "station", "port", "state", "started"}, dups, "dup") +
         List("patterns", "series", patterns.size(), {"pattern", "next", "gaps", "abandoned"},
              patterns) +
         List("failures", "failures today", failures.size(), {"reason", "boards"}, failures) +
         List("open", "open reservations", open.size(), {"serial", "station", "port", "since"},
              open) +
         List("abandoned", "closed by hand", abandoned.size(),
              {"serial", "station", "port", "closed", "reason"}, abandoned) +
         "</div>";
}

}  // namespace

int BarHeight(int64_t n, int64_t max) {
  // max is the greatest count in the chart, 0 when no hour has results; returning here keeps the
  // division below from dividing by zero.
  if (n <= 0 || max <= 0) return 0;
  // Rounded to the nearest unit, but at least 1, so that a small count beside a large one still
  // shows: 2 of 3 gives (256 + 3) / 6 = 43, and 1 of 200 gives 0 before it is raised to 1.
  return static_cast<int>(std::max<int64_t>(1, (2 * kBar * n + max) / (2 * max)));
}

// now has to be the time the report was read for, not the time of this call: LineSource may hand
// out a report it has kept for up to a second, and the status, the chart's hours and data-now are
// all taken from now.
HtmlPage LinePage(const LineReport &report, int64_t now) {
  HtmlPage page;
  page.title = "qvtool: the line";
  page.style = kStyle;
  page.script = kLineScript;
  page.bodyHtml =
      "<header><h1>The line</h1>" + Audit(report) +
      Element("span", " id=\"status\"", "as of " + UtcText(now, "%H:%M:%S") + " UTC") +
      "<input id=\"search\" type=\"search\" placeholder=\"serial\" aria-label=\"look up a serial\" "
      "autocomplete=\"off\"></header><main id=\"line\" data-now=\"" +
      std::to_string(now) + "\">" + Stations(report, now) + Lists(report) + "</main>";
  return page;
}

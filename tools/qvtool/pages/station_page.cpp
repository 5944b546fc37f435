/*
 * Answers two routes from one StationPage: the page as HTML and the port table as JSON. Each
 * request takes a single snapshot, so the counts and rows within an answer belong together. The
 * HTML carries in its ids, classes and data attributes what the script in station_assets.cpp
 * starts from; after that the script fetches the JSON and moves the tiles itself. Those names and
 * the state words are shared with the script and the style, so a change here needs the same change
 * there.
 */
#include "station_page.h"

#include <memory>

#include "html_text.h"
#include "json_output.h"
#include "station_assets.h"

namespace {

// The counts are zeroed first, so the caller gets defined values even when there is no snapshot
// function to fill them.
std::vector<PortRow> Snapshot(const StationPage &page, StationCounts *counts) {
  *counts = StationCounts();
  // Calling an empty std::function would throw; a page without one is drawn with no tiles instead.
  if (!page.snapshot) return {};
  return page.snapshot(counts);
}

// Whole seconds, as the tile shows them; an empty port shows none (its
// row may still hold the last board's).
std::string Seconds(const PortRow &row) {
  if (row.state == PortState::Empty) return "";
  // The division drops the remainder, as the script's own seconds() does: a count of 1999 gives 1,
  // and zero or a negative count gives 0.
  return std::to_string(row.elapsed.count() > 0 ? row.elapsed.count() / 1000 : 0);
}

// Only the text is escaped; the name goes into the markup as it stands, so it must be a constant
// of this file.
std::string Part(const char *name, const std::string &text) {
  return std::string("<div class=\"") + name + "\">" + EscapeHtml(text) + "</div>";
}

// The script reads a tile back from these same parts: keep the two alike.
std::string TileHtml(const PortRow &row) {
  // The same word serves as data-state, which picks the tile's colour in the style and its state
  // in the script, and as the text shown.
  const std::string word = PortStateWord(row.state);
  const std::string seconds = Seconds(row);
  std::string html = "<div class=\"tile\" data-path=\"" + EscapeHtml(row.path) + "\" data-state=\"" + word + "\"";
  // The script's adopt() counts a working tile on from this number and keeps it as the final time
  // for a finished one; without the attribute it takes the port to have no time.
  if (!seconds.empty()) html += " data-elapsed=\"" + seconds + "\"";
  html += ">" + Part("word", word) + Part("path", row.path) + Part("device", row.device) + Part("serial", row.serial);
  // Not built with Part because it needs a title as well: the style clips a long error to the
  // tile, and the title still gives it in full.
  html += "<div class=\"error\" title=\"" + EscapeHtml(row.error) + "\">" + EscapeHtml(row.error) + "</div>";
  html += Part("elapsed", seconds.empty() ? "" : seconds + " s") + "</div>";
  return html;
}

// The id is used twice: the script finds the number by it to update it, and the class made from it
// gives the number its colour. Neither id nor label is escaped, so both must be constants.
std::string Count(const char *id, const char *label, uint64_t value) {
  return std::string("<span class=\"count-") + id + "\"><b id=\"" + id + "\">" + std::to_string(value) + "</b>" +
         label + "</span>";
}

Response PageResponse(const StationPage &page) {
  StationCounts counts;
  const std::vector<PortRow> rows = Snapshot(page, &counts);
  std::string body = "<header><h1 id=\"station\">" + EscapeHtml(page.station) + "</h1><div class=\"counts\">" +
                     Count("done", "done", counts.done) + Count("failed", "failed", counts.failed) +
                     Count("inhand", "in hand", counts.inHand) + "</div>";
  body += "<div class=\"image\">Image <span id=\"imagefile\">" + EscapeHtml(page.imageFile) +
          "</span> SHA-256 <code id=\"imagesha\">" + EscapeHtml(page.imageSha256) + "</code></div>";
  // The link starts as not live; the script turns it to live once its event stream opens.
  body += "<span id=\"link\" data-live=\"0\">connecting</span></header><main id=\"ports\">";
  for (const PortRow &row : rows) body += TileHtml(row);
  // The style hides this line when the element just before it is not empty, so it must directly
  // follow main, and nothing, not even a space, may be written between the main tags when there
  // are no rows.
  body += "</main><p id=\"none\">No board seen yet: plug one into the hub.</p>";
  HtmlPage html;
  html.title = "Station " + page.station;
  html.style = kStationStyle;
  html.script = kStationScript;
  html.bodyHtml = body;
  return HtmlResponse(html);
}

std::string StationJson(const StationPage &page) {
  StationCounts counts;
  const std::vector<PortRow> rows = Snapshot(page, &counts);
  // The opening bracket is already in the text, so a size above 1 means a row has been added and a
  // comma is due; no rows give [].
  std::string ports = "[";
  for (const PortRow &row : rows) {
    if (ports.size() > 1) ports += ",";
    // No elapsed time is sent: the script times the tiles by its own clock and starts from zero
    // for a board it first learns of here.
    ports += JsonLine()
                 .Add("path", row.path)
                 .Add("device", row.device)
                 .Add("state", PortStateWord(row.state))
                 .Add("serial", row.serial)
                 .Add("error", row.error)
                 .Text();
  }
  ports += "]";
  // The image and the ports are finished JSON, so they go in through AddJson. The in-hand count is
  // left out because the script counts its working tiles itself.
  return JsonLine()
      .Add("station", page.station)
      .AddJson("image", JsonLine().Add("file", page.imageFile).Add("sha256", page.imageSha256).Text())
      .AddNumber("done", counts.done)
      .AddNumber("failed", counts.failed)
      .AddJson("ports", ports)
      .Text();
}

}  // namespace

std::vector<Route> StationRoutes(const StationPage &page) {
  // The server's thread calls the handlers; the page's texts are fixed, the
  // snapshot takes the table's own lock.
  const auto shared = std::make_shared<const StationPage>(page);
  // Both handlers hold the same constant copy of the page, so it lives as long as either route
  // does and the caller's own object may go.
  return {
      {"/", [shared](const Request &) { return PageResponse(*shared); }},
      {"/api/station", [shared](const Request &) { return JsonResponse(StationJson(*shared)); }},
  };
}

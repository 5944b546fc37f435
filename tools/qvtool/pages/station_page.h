// The station's live page and its data, as routes for HttpServer:
//   GET /             a tile per port (state as colour and word, serial, why
//                     it failed, seconds since the board arrived), the counts
//                     and the image in use; drawn here from the port table,
//                     then kept live by its inline script from GET /events
//                     (the --json lines of the station) and, after every
//                     (re)connect of that stream, GET /api/station.
//   GET /api/station  {"station":NAME,"image":{"file":F,"sha256":H},
//                     "done":N,"failed":M,"ports":[{"path":P,"device":D,
//                     "state":"empty|working|done|failed","serial":S,
//                     "error":E}]}, every key always there, the ports in the
//                     table's order.
// Every outside text goes into the page through EscapeHtml and into the
// script's DOM through textContent only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http_routes.h"
#include "station_ports.h"

struct StationPage {
  std::string station;      // the station's name
  std::string imageFile;    // the image being written, as named on the command line
  std::string imageSha256;  // its SHA-256 (hex)
  // The rows and the counts as of now, from one look (StationPorts::Rows).
  // Called on the server's thread, for every request: what it reads must
  // outlive the server.
  std::function<std::vector<PortRow>(StationCounts *)> snapshot;
};

std::vector<Route> StationRoutes(const StationPage &page);

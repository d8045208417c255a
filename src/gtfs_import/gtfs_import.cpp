/*
 * Turns one chosen feed trip into three outputs for a line: the line's service description with
 * new times, a JSON train file and a readable report. import_trip parses the description into
 * stations, then picks the trip, using a trial match against those stations to break ties. It
 * matches the trip again and derives a timetable, which feeds the two local writers and
 * with_times. Station numbers are 1-based positions in service.stations throughout, so number - 1
 * indexes it.
 */
#include "gtfs_import/gtfs_import.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "gtfs_import/line_stations.h"
#include "gtfs_import/trip_matching.h"

namespace sb::gtfs {

namespace {

// Formats seconds as HH:MM:SS with two-digit fields; hours are not wrapped, so 90000 s gives
// "25:00:00".
std::string hms(int t) {
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(t / 3600) + ":" + two(t / 60 % 60) + ":" + two(t % 60);
}

// Stops and their dwell in the members `drive` reads.
std::string train_file(const Trip& trip, const Timetable& t) {
  nlohmann::ordered_json j;
  j["name"] = "trip " + trip.id + (trip.headsign.empty() ? "" : " to " + trip.headsign);
  nlohmann::json stops = nlohmann::json::array();
  nlohmann::ordered_json dwell = nlohmann::ordered_json::object();
  // Passed stations are left out; the last entry of t.stations gets no dwell key even when it is a
  // stop.
  for (const ServedStation& s : t.stations) {
    if (!s.stop) continue;
    stops.push_back(s.number);
    if (&s != &t.stations.back()) dwell[std::to_string(s.number)] = s.dwell_s;
  }
  j["stops"] = stops;
  j["dwell_by_station_s"] = dwell;
  return j.dump(2) + "\n";
}

std::string report(const Trip& trip, const ServiceLines& service, const Matching& m, const Timetable& t) {
  std::ostringstream out;
  out << "trip " << trip.id << (trip.headsign.empty() ? "" : " to " + trip.headsign) << " (route " << trip.route_id
      << ", service " << trip.service_id << "): " << trip.stops.size() << " stops in the feed, " << m.calls.size()
      << " of " << service.stations.size() << " stations served\n";
  out << "start clock " << hms(t.clock_s) << "\n";
  for (const ServedStation& s : t.stations) {
    const LineStation& l = service.stations[static_cast<std::size_t>(s.number) - 1];
    out << "  " << s.number << " " << l.name << ": " << hms(s.time_s);
    // The first served station is always labelled a departure, whatever its stop flag; later ones
    // are stops or passes.
    if (&s == &t.stations.front()) {
      out << " departure";
    } else if (s.stop) {
      out << " stop";
      if (&s != &t.stations.back()) out << ", dwell " << s.dwell_s << " s";
    } else {
      out << " pass";
    }
    if (s.interpolated) out << " (interpolated)";
    out << "\n";
  }
  if (!m.unmatched_stops.empty()) {
    out << "stops of the trip that match no station (" << m.unmatched_stops.size() << "):\n";
    for (const std::size_t i : m.unmatched_stops) out << "  " << trip.stops[i].stop_name << "\n";
  }
  if (!m.unserved_stations.empty()) {
    out << "stations the trip does not serve, written with no time (" << m.unserved_stations.size() << "):\n";
    for (const int n : m.unserved_stations) out << "  " << n << " " << service.stations[n - 1].name << "\n";
  }
  for (const std::string& note : t.notes) out << "note: " << note << "\n";
  return out.str();
}

}  // namespace

ImportResult import_trip(FeedRows& feed, const TripChoice& choice, const std::string& service_text,
                         const std::string& service_name) {
  const ServiceLines service = service_lines(service_text, service_name);
  // A trip counts as running along the line when match_trip throws no FeedError for it; the
  // Matching itself is thrown away.
  const auto runs_along = [&](const Trip& t) {
    try {
      (void)match_trip(t, service.stations);
      return true;
    } catch (const FeedError&) {
      return false;
    }
  };
  const Trip trip = select_trip(feed, choice, runs_along);
  const Matching matching = match_trip(trip, service.stations);
  const Timetable t = timetable(trip, matching, service.stations);
  std::vector<StationTime> times;
  // Every station starts at 0, which with_times writes as no time; only stations in the timetable
  // get their time_s, so unserved ones stay 0.
  for (const LineStation& s : service.stations) times.push_back({s.number, 0});
  for (const ServedStation& s : t.stations) times[static_cast<std::size_t>(s.number) - 1].seconds = s.time_s;
  return {with_times(service, t.clock_s, times), train_file(trip, t), report(trip, service, matching, t)};
}

}  // namespace sb::gtfs

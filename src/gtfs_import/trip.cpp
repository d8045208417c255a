/*
 * Picks one trip from a GTFS feed and reads its stop times. select_trip narrows candidates from
 * trips.txt, by trip id or by route name and, optionally, by the services running on a date. It
 * fills their stop times in one pass over stop_times.txt and keeps the one leaving at the wanted
 * minute. It then names that trip's stops from stops.txt and finally refuses a trip listed in
 * frequencies.txt. Every file is read through table, which turns the first row into Columns and
 * passes each later non-blank row on.
 */
#include "gtfs_import/trip.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>

#include "gtfs_import/columns.h"

namespace sb::gtfs {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Each row after the header, with the header's columns.
void table(FeedRows& feed, const std::string& file, const std::vector<std::string>& required,
           const std::vector<std::string>& optional, const std::function<void(const Columns&, const Row&)>& each) {
  // Every file read through table must exist; services_on and refuse_frequencies check feed.has
  // first for the files a feed may lack.
  if (!feed.has(file)) throw FeedError(file + ": the feed has no such file, which it must have");
  std::optional<Columns> columns;
  feed.rows(file, [&](const Row& row) {
    if (!columns) {
      columns.emplace(file, row, required, optional);
    } else if (!(row.fields.size() == 1 && row.fields[0].empty())) {
      // A row of one empty field, as a blank line yields, is skipped.
      each(*columns, row);
    }
  });
  // columns is still unset only when the file gave no row at all, not even a header.
  if (!columns) throw FeedError(file + ": empty; the feed's files start with a header row");
}

std::set<std::string> routes_named(FeedRows& feed, const std::string& name) {
  std::set<std::string> ids;
  const std::string wanted = lower(name);
  table(feed, "routes.txt", {"route_id"}, {"route_short_name", "route_long_name"}, [&](const Columns& c, const Row& r) {
    // Case-insensitive over ASCII; the name may match any of the three columns, and every matching
    // route is kept, so "10" may select several routes.
    for (const char* column : {"route_short_name", "route_long_name", "route_id"}) {
      if (lower(c.get(r, column)) == wanted) ids.insert(c.get(r, "route_id"));
    }
  });
  if (ids.empty()) throw FeedError("routes.txt: no route is named \"" + name + "\" (short name, long name or id)");
  return ids;
}

// The services that run on `day`: calendar.txt's weekdays within its dates,
// then calendar_dates.txt's additions (1) and removals (2).
std::set<std::string> services_on(FeedRows& feed, long day) {
  const bool weekly = feed.has("calendar.txt"), exceptions = feed.has("calendar_dates.txt");
  if (!weekly && !exceptions) {
    throw FeedError(
        "calendar.txt: the feed has neither this file nor calendar_dates.txt; one of them says which "
        "days a trip runs");
  }
  std::set<std::string> running;
  static const char* const kDays[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  // Weekly rules are applied first so that calendar_dates.txt's removals can cancel them; its
  // additions also bring in services calendar.txt lacks.
  if (weekly) {
    table(feed, "calendar.txt",
          {"service_id", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "start_date",
           "end_date"},
          {}, [&](const Columns& c, const Row& r) {
            const auto from = parse_date(c.get(r, "start_date")), to = parse_date(c.get(r, "end_date"));
            if (!from || !to) throw FeedError(at("calendar.txt", r) + ": start_date or end_date is no date YYYYMMDD");
            // kDays is indexed by weekday(day), Monday first; only the exact text "1" counts as
            // running, and both dates bound the range inclusively.
            const std::string& runs = c.get(r, kDays[weekday(day)]);
            if (*from <= day && day <= *to && runs == "1") running.insert(c.get(r, "service_id"));
          });
  }
  if (exceptions) {
    table(feed, "calendar_dates.txt", {"service_id", "date", "exception_type"}, {},
          [&](const Columns& c, const Row& r) {
            const auto date = parse_date(c.get(r, "date"));
            if (!date) throw FeedError(at("calendar_dates.txt", r) + ": date is no date YYYYMMDD");
            if (*date != day) return;
            const long type = parse_int(c.get(r, "exception_type"), 0, at("calendar_dates.txt", r), "exception_type");
            if (type == 1) running.insert(c.get(r, "service_id"));
            if (type == 2) running.erase(c.get(r, "service_id"));
          });
  }
  return running;
}

// H:MM with unpadded hours and seconds dropped: 30660 s gives "8:31".
std::string clock(int seconds) {
  const int m = seconds / 60;
  std::string s = std::to_string(m / 60) + ":";
  if (m % 60 < 10) s += "0";
  return s + std::to_string(m % 60);
}

// Stop times sorted by stop_sequence; a repeated sequence number, or a time
// earlier than the stop's before it, is a fault of the feed.
void put_in_order(Trip& t) {
  // Duplicate sequence numbers are caught below, so the sort's order among equals does not matter.
  std::sort(t.stops.begin(), t.stops.end(),
            [](const StopTime& a, const StopTime& b) { return a.sequence < b.sequence; });
  std::optional<int> last;
  long last_line = 0;
  for (std::size_t i = 0; i < t.stops.size(); ++i) {
    const StopTime& s = t.stops[i];
    if (i > 0 && s.sequence == t.stops[i - 1].sequence) {
      throw FeedError("stop_times.txt:" + std::to_string(s.line) + ": stop_sequence " + std::to_string(s.sequence) +
                      " of trip \"" + t.id + "\" is already taken at line " + std::to_string(t.stops[i - 1].line));
    }
    // Arrival, then departure, of each stop is compared with the last time seen, skipping missing
    // ones; equal times pass, so 8:00 and 8:00 at one stop followed by 7:59 at the next fails at
    // that next stop.
    for (const std::optional<int>& time : {s.arrival, s.departure}) {
      if (!time) continue;
      if (last && *time < *last) {
        throw FeedError("stop_times.txt:" + std::to_string(s.line) + ": trip \"" + t.id + "\" is here earlier than " +
                        "at line " + std::to_string(last_line) +
                        ", which comes before it by stop_sequence; the stop_sequence or the times are out of order");
      }
      last = time;
      last_line = s.line;
    }
  }
}

StopTime stop_time(const Columns& c, const Row& r) {
  const std::string where = at("stop_times.txt", r);
  StopTime s;
  s.sequence = parse_int(c.get(r, "stop_sequence"), -1, where, "stop_sequence");
  if (s.sequence < 0) throw FeedError(where + ": stop_sequence is missing or below 0");
  s.stop_id = c.get(r, "stop_id");
  s.arrival = parse_time(c.get(r, "arrival_time"), where);
  s.departure = parse_time(c.get(r, "departure_time"), where);
  const long pickup = parse_int(c.get(r, "pickup_type"), 0, where, "pickup_type");
  const long drop_off = parse_int(c.get(r, "drop_off_type"), 0, where, "drop_off_type");
  // In GTFS a type of 1 means no pickup or no drop-off; the stop counts as a boarding stop unless
  // both are 1.
  s.boards = pickup != 1 || drop_off != 1;
  s.timepoint = parse_int(c.get(r, "timepoint"), 1, where, "timepoint") != 0;
  s.line = r.line;
  return s;
}

void name_stops(FeedRows& feed, const std::vector<Trip*>& trips) {
  struct Stop {
    std::string name, parent;
  };
  std::unordered_map<std::string, Stop> stops;
  // Every stop is kept in memory, keyed by stop_id; a repeated id keeps its last row.
  table(feed, "stops.txt", {"stop_id"}, {"stop_name", "parent_station"}, [&](const Columns& c, const Row& r) {
    stops[c.get(r, "stop_id")] = Stop{c.get(r, "stop_name"), c.get(r, "parent_station")};
  });
  for (Trip* trip : trips) {
    for (StopTime& s : trip->stops) {
      const auto it = stops.find(s.stop_id);
      if (it == stops.end()) {
        throw FeedError("stop_times.txt:" + std::to_string(s.line) + ": stop \"" + s.stop_id +
                        "\" is not in stops.txt");
      }
      // A platform is named for its station.
      const auto parent = stops.find(it->second.parent);
      // A stop whose parent_station is empty, or names no row of stops.txt, keeps its own name.
      s.stop_name = parent != stops.end() && !it->second.parent.empty() ? parent->second.name : it->second.name;
    }
  }
}

using Candidates = std::map<std::string, Trip>;

// The trips by id: the one named, or the route's trips that run on the date.
Candidates candidate_trips(FeedRows& feed, const TripChoice& choice) {
  std::set<std::string> route_ids;
  // A trip id overrides the route: routes.txt is then not read, and only the row with that trip_id
  // is kept.
  if (choice.trip_id.empty()) route_ids = routes_named(feed, choice.route);
  Candidates candidates;
  table(feed, "trips.txt", {"route_id", "service_id", "trip_id"}, {"trip_headsign"},
        [&](const Columns& c, const Row& r) {
          const std::string& id = c.get(r, "trip_id");
          if (choice.trip_id.empty() ? route_ids.count(c.get(r, "route_id")) == 0 : id != choice.trip_id) return;
          candidates[id] = Trip{id, c.get(r, "route_id"), c.get(r, "service_id"), c.get(r, "trip_headsign"), {}};
        });
  if (candidates.empty()) {
    throw FeedError(choice.trip_id.empty() ? "trips.txt: route \"" + choice.route + "\" has no trip"
                                           : "trips.txt: there is no trip \"" + choice.trip_id + "\"");
  }
  if (choice.date) {
    const std::set<std::string> running = services_on(feed, *choice.date);
    // Services are checked only when a date is given; without one every candidate stays.
    std::erase_if(candidates, [&](const auto& p) { return running.count(p.second.service_id) == 0; });
    if (candidates.empty()) throw FeedError("route \"" + choice.route + "\" has no trip that runs on that date");
  }
  return candidates;
}

// The candidates' stop times, in one pass over stop_times.txt that keeps no
// other trip's rows.
void read_stop_times(FeedRows& feed, Candidates& candidates) {
  bool timed = false;
  table(feed, "stop_times.txt", {"trip_id", "stop_id", "stop_sequence"},
        {"arrival_time", "departure_time", "pickup_type", "drop_off_type", "timepoint"},
        [&](const Columns& c, const Row& r) {
          // A feed may leave out one of the two time columns, not both.
          if (!timed && !c.has("arrival_time") && !c.has("departure_time")) {
            throw FeedError("stop_times.txt:1: the header has neither 'arrival_time' nor 'departure_time'");
          }
          // timed is set on the first data row, so the header check above runs once; a file with a
          // header only is not checked.
          timed = true;
          const auto it = candidates.find(c.get(r, "trip_id"));
          // Rows of other trips are dropped as they are read, so memory grows with the candidates'
          // stops only.
          if (it != candidates.end()) it->second.stops.push_back(stop_time(c, r));
        });
  for (auto& [id, trip] : candidates) put_in_order(trip);
  // A candidate with no row in stop_times.txt is dropped; only when none remains is it an error.
  std::erase_if(candidates, [](const auto& p) { return p.second.stops.empty(); });
  if (candidates.empty()) throw FeedError("stop_times.txt: no stop time of the trip");
}

// The first stop's departure, else its arrival, else 0; it may pass 24:00:00, as GTFS times do
// after midnight.
int leaves(const Trip& t) {
  const StopTime& s = t.stops.front();
  return s.departure ? *s.departure : s.arrival.value_or(0);
}

// The trips as the options that would name them, by departure.
std::string listing(std::vector<const Trip*> listed) {
  std::sort(listed.begin(), listed.end(), [&](const Trip* a, const Trip* b) { return leaves(*a) < leaves(*b); });
  std::string text;
  // At most 30 trips are listed; the rest are counted on one line.
  for (std::size_t i = 0; i < listed.size() && i < 30; ++i) {
    text += "\n  --trip " + listed[i]->id + "  leaves " + clock(leaves(*listed[i]) % 86400);
    if (!listed[i]->headsign.empty()) text += "  to " + listed[i]->headsign;
  }
  if (listed.size() > 30) text += "\n  and " + std::to_string(listed.size() - 30) + " more";
  return text;
}

// The one trip that leaves at --departs and, of several, runs along the line.
Trip chosen(FeedRows& feed, const TripChoice& choice, Candidates& candidates,
            const std::function<bool(const Trip&)>& runs_along) {
  std::vector<Trip*> fitting;
  for (auto& [id, trip] : candidates) {
    // departs is a minute of the day; the departure is wrapped to one day, so 25:10 (90600 s) is
    // minute 70 and matches 01:10.
    if (!choice.departs || leaves(trip) / 60 % 1440 == *choice.departs) fitting.push_back(&trip);
  }
  // fitting can be empty only when departs is set, since otherwise every candidate is kept and
  // read_stop_times left at least one.
  if (fitting.empty()) {
    std::vector<const Trip*> all;
    for (const auto& [id, trip] : candidates) all.push_back(&trip);
    throw FeedError("no trip of route \"" + choice.route + "\" leaves at " + clock(*choice.departs * 60) +
                    " that day; the trips that run:" + listing(all));
  }
  // Stops are named only for the trips that fit, and before runs_along is called on them.
  name_stops(feed, fitting);
  std::vector<Trip*> along;
  for (Trip* t : fitting) {
    if (runs_along && runs_along(*t)) along.push_back(t);
  }
  // The line only breaks ties: a single fitting trip is kept whether or not it runs along, and if
  // none of several does, they all stay and the error below lists them.
  if (fitting.size() > 1 && !along.empty()) fitting = along;
  if (fitting.size() > 1) {
    throw FeedError(std::to_string(fitting.size()) + " trips of route \"" + choice.route + "\" fit" +
                    (along.empty() ? "" : " and run along this line") +
                    "; choose one with --departs HH:MM or --trip ID:" +
                    listing(std::vector<const Trip*>(fitting.begin(), fitting.end())));
  }
  // The trip is moved out of candidates, which the caller does not use afterwards.
  return std::move(*fitting.front());
}

void refuse_frequencies(FeedRows& feed, const Trip& trip) {
  if (!feed.has("frequencies.txt")) return;
  // The first row naming the trip throws; otherwise the whole file is read.
  table(feed, "frequencies.txt", {"trip_id"}, {}, [&](const Columns& c, const Row& r) {
    if (c.get(r, "trip_id") == trip.id) {
      throw FeedError(at("frequencies.txt", r) + ": trip \"" + trip.id +
                      "\" runs at intervals (frequencies.txt), which this import does not support; choose a trip "
                      "with times of its own");
    }
  });
}

}  // namespace

Trip select_trip(FeedRows& feed, const TripChoice& choice, const std::function<bool(const Trip&)>& runs_along) {
  // Order matters: stop times are read only for the candidates, names only for the trips that fit,
  // and frequencies.txt only for the one chosen.
  Candidates candidates = candidate_trips(feed, choice);
  read_stop_times(feed, candidates);
  Trip trip = chosen(feed, choice, candidates, runs_along);
  refuse_frequencies(feed, trip);
  return trip;
}

}  // namespace sb::gtfs

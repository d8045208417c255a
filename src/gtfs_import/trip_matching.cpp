#include "gtfs_import/trip_matching.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gtfs_import/station_names.h"

namespace sb::gtfs {

namespace {

// The calls taken greedily in the trip's order, each at a station after
// (`forward`) or before the one of the call before it.
std::vector<Call> calls_in_order(const std::vector<std::string>& stop_keys, const std::vector<LineStation>& stations,
                                 bool forward) {
  std::vector<std::string> station_keys;
  for (const LineStation& s : stations) station_keys.push_back(name_key(s.name));
  std::vector<Call> calls;
  int last = forward ? 0 : static_cast<int>(stations.size()) + 1;
  for (std::size_t i = 0; i < stop_keys.size(); ++i) {
    std::optional<int> best;
    for (std::size_t k = 0; k < stations.size(); ++k) {
      const int n = static_cast<int>(k) + 1;
      if (station_keys[k] != stop_keys[i] || (forward ? n <= last : n >= last)) continue;
      if (!best || (forward ? n < *best : n > *best)) best = n;
    }
    if (best) {
      calls.push_back(Call{i, *best});
      last = *best;
    }
  }
  return calls;
}

std::string hms(int t) {
  const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return two(t / 3600) + ":" + two(t / 60 % 60) + ":" + two(t % 60);
}

}  // namespace

Matching match_trip(const Trip& trip, const std::vector<LineStation>& stations) {
  std::vector<std::string> keys;
  for (const StopTime& s : trip.stops) keys.push_back(name_key(s.stop_name));
  const std::vector<Call> forward = calls_in_order(keys, stations, true);
  const std::vector<Call> backward = calls_in_order(keys, stations, false);
  if (backward.size() > forward.size() && backward.size() >= 2) {
    throw FeedError("trip \"" + trip.id + "\" runs along this line the other way: it calls at " +
                    trip.stops[backward.front().stop].stop_name + " before " +
                    trip.stops[backward.back().stop].stop_name +
                    ", which the line has in the opposite order; choose a trip of the other direction");
  }
  if (forward.size() < 2) {
    std::string names;
    for (std::size_t i = 0; i < trip.stops.size() && i < 8; ++i) names += (i ? ", " : "") + trip.stops[i].stop_name;
    throw FeedError("trip \"" + trip.id + "\" does not run along this line: " + std::to_string(forward.size()) +
                    " of its " + std::to_string(trip.stops.size()) +
                    " stops match a station of the service description by name (its stops: " + names +
                    (trip.stops.size() > 8 ? ", ..." : "") + ")");
  }
  Matching m;
  m.calls = forward;
  std::size_t c = 0;
  for (std::size_t i = 0; i < trip.stops.size(); ++i) {
    if (c < forward.size() && forward[c].stop == i) {
      ++c;
    } else {
      m.unmatched_stops.push_back(i);
    }
  }
  for (const LineStation& s : stations) {
    if (std::none_of(forward.begin(), forward.end(), [&](const Call& k) { return k.station == s.number; })) {
      m.unserved_stations.push_back(s.number);
    }
  }
  return m;
}

Timetable timetable(const Trip& trip, const Matching& matching, const std::vector<LineStation>& stations) {
  const auto position = [&](const Call& c) { return static_cast<double>(stations.at(c.station - 1).position); };
  struct Times {
    std::optional<int> arrival, departure;
  };
  std::vector<Times> times;
  for (const Call& c : matching.calls) {
    const StopTime& s = trip.stops[c.stop];
    times.push_back({s.arrival ? s.arrival : s.departure, s.departure ? s.departure : s.arrival});
  }
  Timetable t;
  int interpolated = 0, approximate = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (!trip.stops[matching.calls[i].stop].timepoint && times[i].arrival) ++approximate;
    if (times[i].arrival) continue;
    // Between the timed calls on either side, in proportion to the distance
    // along the line.
    std::size_t a = i, b = i;
    while (a > 0 && !times[a].departure) --a;
    while (b + 1 < times.size() && !times[b].arrival) ++b;
    const StopTime& s = trip.stops[matching.calls[i].stop];
    if (!times[a].departure || !times[b].arrival) {
      throw FeedError("stop_times.txt:" + std::to_string(s.line) + ": stop \"" + s.stop_name +
                      "\" has no time, and no station on both sides of it has one to interpolate between");
    }
    const double span = position(matching.calls[b]) - position(matching.calls[a]);
    const double share = span > 0 ? (position(matching.calls[i]) - position(matching.calls[a])) / span : 0.0;
    const int at =
        *times[a].departure + static_cast<int>(std::lround(share * (*times[b].arrival - *times[a].departure)));
    times[i] = {at, at};
    ++interpolated;
  }
  t.clock_s = *times.front().departure % 86400;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const StopTime& s = trip.stops[matching.calls[i].stop];
    ServedStation st;
    st.number = matching.calls[i].station;
    st.stop = s.boards && i > 0;
    st.dwell_s = st.stop && i + 1 < times.size() ? *times[i].departure - *times[i].arrival : 0;
    const int at = i == 0 ? *times[i].departure : st.stop ? *times[i].arrival : *times[i].departure;
    st.time_s = at % 86400;
    st.interpolated = !s.arrival && !s.departure;
    if (st.time_s == 0) {
      t.notes.push_back("station " + std::to_string(st.number) +
                        " is reached at midnight exactly, which a station entry cannot tell from no time");
    }
    t.stations.push_back(st);
  }
  if (t.stations.front().number > 1) {
    t.notes.push_back("the trip starts at station " + std::to_string(t.stations.front().number) +
                      "; drive starts its run at station 1, at the clock of the trip's departure");
  }
  if (interpolated > 0) {
    t.notes.push_back(std::to_string(interpolated) + (interpolated == 1 ? " time" : " times") +
                      " interpolated by distance along the line (the feed gives none; timepoint = 0)");
  }
  if (approximate > 0) {
    t.notes.push_back(std::to_string(approximate) + (approximate == 1 ? " time is" : " times are") +
                      " marked approximate in the feed (timepoint = 0) and taken as given");
  }
  if (*times.back().arrival >= 86400) {
    t.notes.push_back("the trip runs past midnight (arrives at " + hms(*times.back().arrival % 86400) +
                      " the next day)");
  }
  return t;
}

}  // namespace sb::gtfs

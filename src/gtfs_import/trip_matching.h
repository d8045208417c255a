// Which of a trip's stops are which of the line's stations, by name, and the
// times the trip keeps at each station it serves.
#pragma once

#include <string>
#include <vector>

#include "gtfs_import/line_stations.h"
#include "gtfs_import/trip.h"

namespace sb::gtfs {

struct Call {
  std::size_t stop = 0;  // index into the trip's stops
  int station = 0;       // the line's station number
};

struct Matching {
  std::vector<Call> calls;                   // in the order of the line
  std::vector<std::size_t> unmatched_stops;  // the trip's stops no station took
  std::vector<int> unserved_stations;        // the line's stations no stop took
};

// A FeedError when fewer than two stops match, or when the trip runs along
// the line the other way.
Matching match_trip(const Trip& trip, const std::vector<LineStation>& stations);

struct ServedStation {
  int number = 0;
  int time_s = 0;     // of the day: arrival at a stop, else the time of passing
  bool stop = false;  // people get on or off
  int dwell_s = 0;    // departure - arrival at a stop
  bool interpolated = false;
};

struct Timetable {
  int clock_s = 0;  // the departure from the first station served
  std::vector<ServedStation> stations;
  std::vector<std::string> notes;  // interpolated and approximate times, said for the report
};

// Times past midnight are taken modulo a day. A FeedError when a stop with
// no time has no timed station on either side to interpolate between.
Timetable timetable(const Trip& trip, const Matching& matching, const std::vector<LineStation>& stations);

}  // namespace sb::gtfs

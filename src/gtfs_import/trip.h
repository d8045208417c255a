// One trip of a feed, chosen by its id or by route, date and departure, with
// its stop times in order and the names of the stops it calls at.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtfs_import/feed_rows.h"

namespace sb::gtfs {

struct StopTime {
  long sequence = 0;
  std::string stop_id;
  std::string stop_name;                  // the parent station's name when the stop has one
  std::optional<int> arrival, departure;  // seconds from the service day's start; past 86400 after midnight
  bool boards = true;                     // pickup or drop-off is not "none"
  bool timepoint = true;                  // false: the feed's times are approximate
  long line = 0;                          // in stop_times.txt
};

struct Trip {
  std::string id;
  std::string route_id;
  std::string service_id;
  std::string headsign;
  std::vector<StopTime> stops;  // in rising stop_sequence
};

struct TripChoice {
  std::string trip_id;         // --trip; or
  std::string route;           // --route: route_short_name, route_long_name or route_id
  std::optional<long> date;    // --date, a day number
  std::optional<int> departs;  // --departs, minutes after midnight
};

// The chosen trip; of several that fit, the one `runs_along` takes. A
// FeedError when the feed lacks a file or a column the choice needs, holds a
// malformed value in a row it reads, when no trip or more than one fits (the
// candidates listed) and when the trip is run by frequencies.
Trip select_trip(FeedRows& feed, const TripChoice& choice, const std::function<bool(const Trip&)>& runs_along = {});

}  // namespace sb::gtfs

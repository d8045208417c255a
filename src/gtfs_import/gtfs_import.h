// A feed's trip onto a line: the line's service description with the trip's
// times, a train file with its stops and dwell times, and a report of what
// matched and what did not.
#pragma once

#include <string>

#include "gtfs_import/feed_rows.h"
#include "gtfs_import/trip.h"

namespace sb::gtfs {

struct ImportResult {
  std::string service;     // cp1252, CR LF
  std::string train_file;  // JSON
  std::string report;      // UTF-8, for people
};

// `service_text` (cp1252) is the line's service description, `service_name`
// how to name it in messages. A FeedError when nothing can be written.
ImportResult import_trip(FeedRows& feed, const TripChoice& choice, const std::string& service_text,
                         const std::string& service_name);

}  // namespace sb::gtfs

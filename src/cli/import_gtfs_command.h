// `import-gtfs FEED SERVICE (--trip ID | --route NAME --date YYYY-MM-DD
// [--departs HH:MM]) [-o DIR] [--train CODE]`: a published trip's times put
// into the stations of a line's service description, with a train file of
// its stops and dwell times for `drive`.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace sb {

struct ImportGtfsOptions {
  std::string feed;          // a .zip or a folder
  std::string service_path;  // the line's service description
  std::string trip;
  std::string route;                   // the feed's route
  std::string date;                    // YYYY-MM-DD
  std::optional<std::string> departs;  // HH:MM
  std::string output_directory = ".";
  std::optional<std::string> train_code;
  bool force = false;
};

// 0 written; 2 nothing written (a feed that cannot be read, a malformed
// file, no such trip or more than one, a trip that does not run along the
// line, a build without the feed libraries).
int run_import_gtfs(const ImportGtfsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sb

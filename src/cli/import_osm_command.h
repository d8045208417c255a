// `import-osm FILE (--relation ID | --from NODE --to NODE) -o DIR`: a railway
// of a map file written as the two descriptions and a report, ready for
// `compile`.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sb {

struct ImportOsmOptions {
  std::string map_file;
  std::optional<std::int64_t> relation, from, to;
  std::string output_directory;
  std::string route_name;
  std::string train_code = "RX17";
  std::vector<std::string> dem_files;
  bool force = false;  // replace descriptions that differ from the import (edited ones)
};

// 0 written; 1 written, but the descriptions did not compile cleanly; 2
// nothing written (unreadable map file, no such relation or node, ways that
// do not join, a build without the map libraries).
int run_import_osm(const ImportOsmOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sb

// The values a compile can write into the header file, checked entry by
// entry: an empty entry 0, stations from entry 1 upward on the track and in
// order, board texts above them holding a name alone, only the scenario's
// own fields in entries 81 to 86, and names a description can give. Anything
// else came from elsewhere (a damaged file) and is reported as a finding.
#pragma once

#include <string>
#include <vector>

#include "decode/compiled_reader.h"

namespace sb {

// The highest of entries 1 .. 80 that holds a station's value (0 when none):
// entries 1 up to it are stations, the ones above it board texts or empty.
int last_station_entry(const DecodedHeader& header);

// The header must be complete.
void check_header_values(const DecodedHeader& header, const std::string& file, std::vector<Finding>& findings);

// Every station the reader finished (all but the last) that has marks on the
// track has its end cell, nearest(areaEnd / 50 - 1), holding kind 10 and its
// entry or a later station's (only a later station's end may cover it).
void check_station_end_cells(const DecodedHeader& header, const std::vector<TrackCell>& cells, const std::string& file,
                             std::vector<Finding>& findings);

}  // namespace sb

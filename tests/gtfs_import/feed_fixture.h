// Small timetable feeds written by the tests, as folders or zip archives, and
// a line's service description whose stations they serve.
#pragma once

#include <zip.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace sb::testing {

using FeedFiles = std::map<std::string, std::string>;

// Five stations; the clock and the times other than the first and last are
// made up, as an import of the track leaves them.
inline const char* const kLineService =
    "[generale]\r\n"
    "numero vetture,    6\r\n"
    "orologio,    14              12            0 \r\n"
    "[stazioni]\r\n"
    "stazione,       0,  2,  900,  0, 1, 0,  1,1,0,  4,1,1,    1,  14,13, 0, ORSEA\r\n"
    "stazione,    4500, 12,  500,  0, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, VALLEROSA\r\n"
    "stazione,   11950, 22,  600,  0, 0, 0,  0,0,0,  4,1,1,    0,   0, 0, 0, SAN LIBERO\r\n"
    "stazione,   18350, 12,  700,  0, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, FONTEBRUNA\r\n"
    "stazione,   89800,  2,  700,  1, 1, 0,  2,1,0,  2,1,1,    0,  15, 9, 0, MONTELBA BORGOVECCHIO\r\n"
    "[fine]\r\n";

// One trip along the whole line, every stop with both times.
inline FeedFiles base_feed() {
  return {{"stops.txt",
           "stop_id,stop_name,parent_station\n"
           "ORS,Orsea,\nVAL,Vallerosa,\nSLB,S. Libero,\nFON,Fontebruna,\nMON,Montelba-Borgovecchio,\n"},
          {"trips.txt", "route_id,service_id,trip_id,trip_headsign\nR1,WK,T1,Montelba\n"},
          {"stop_times.txt",
           "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n"
           "T1,14:10:00,14:10:00,ORS,1\n"
           "T1,14:14:00,14:15:00,VAL,2\n"
           "T1,14:20:00,14:20:00,SLB,3\n"
           "T1,14:25:00,14:26:30,FON,4\n"
           "T1,15:05:00,15:05:00,MON,5\n"}};
}

inline void write_folder_feed(const std::filesystem::path& dir, const FeedFiles& files) {
  std::filesystem::create_directories(dir);
  for (const auto& [name, bytes] : files) write_file(dir / name, bytes);
}

inline void write_zip_feed(const std::filesystem::path& path, const FeedFiles& files) {
  int error = 0;
  zip_t* z = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (z == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, bytes] : files) {
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    if (s == nullptr || zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE) < 0) {
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(z) != 0) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace sb::testing

// The stations of a line as its service description lists them, and that
// description with new times: the station entries are the places the line
// offers (number, position, name), so the feed's times go into them.
#pragma once

#include <string>
#include <vector>

namespace sb::gtfs {

struct LineStation {
  int number = 0;        // 1 = the first station entry
  long position = 0;     // metres
  std::string name;      // UTF-8
  std::size_t line = 0;  // of the description (0-based)
};

struct ServiceLines {
  std::vector<std::string> lines;  // cp1252, without line ends
  std::vector<LineStation> stations;
  std::size_t clock_line = 0;    // the clock entry's line; lines.size() when there is none
  std::size_t general_line = 0;  // the "[generale]" line
};

// A FeedError (naming the description) when the text holds no station or a
// station entry that is not on one line with its 17 fields.
ServiceLines service_lines(const std::string& cp1252, const std::string& name);

// A station's new time: seconds of the day, 0 for none.
struct StationTime {
  int number = 0;
  int seconds = 0;
};

// The description with the clock and the given stations' times replaced;
// every other byte as it was. CR LF line ends.
std::string with_times(const ServiceLines& service, int clock_s, const std::vector<StationTime>& times);

}  // namespace sb::gtfs

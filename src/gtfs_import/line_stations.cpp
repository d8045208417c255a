/*
 * Parses a line's cp1252 service description into its text lines and numbered station entries,
 * then rewrites that text with new station times and a clock entry. service_lines keeps each line
 * without its end and records the line index of each station, of the clock entry and of
 * "[generale]". with_times relies on those indices and on every station line having the 18
 * comma-separated fields that service_lines checked. Fields are split on every comma, with no
 * quoting.
 */
#include "gtfs_import/line_stations.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "documents/cp1252.h"
#include "gtfs_import/feed_rows.h"

namespace sb::gtfs {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Always returns at least one field: "a,,b" gives "a", "", "b", and an empty line gives one empty
// field.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The entry's keyword field, as the reader sees it: a field with a dash is
// no entry.
bool keyword_line(const std::string& line, const char* keyword) {
  // The keyword may sit anywhere in the first field, in any case: " Stazione " matches,
  // "pre-stazione" does not.
  const std::string first = lower(split(line).front());
  return first.find(keyword) != std::string::npos && first.find('-') == std::string::npos;
}

}  // namespace

ServiceLines service_lines(const std::string& text, const std::string& name) {
  ServiceLines s;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    s.lines.push_back(std::move(line));
    start = end + 1;
  }
  // lines.size() stands for "not found" in both indices until a matching line is seen.
  s.clock_line = s.lines.size();
  s.general_line = s.lines.size();
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const std::string& line = s.lines[i];
    // Nothing before the first "[generale]" line is read as a clock or station entry.
    if (s.general_line == s.lines.size()) {
      if (lower(line).find("[generale]") != std::string::npos) s.general_line = i;
      continue;
    }
    if (keyword_line(line, "orologio")) s.clock_line = i;
    if (!keyword_line(line, "stazione")) continue;
    const std::vector<std::string> fields = split(line);
    long position = 0;
    const std::string p = trimmed(fields.size() > 1 ? fields[1] : "");
    const auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), position);
    // Field 0 is the keyword and 1 to 17 are the entry's fields, so a valid entry splits into
    // exactly 18; the position must be a whole integer after trimming, e.g. " 1250 " but not
    // "1250m".
    if (fields.size() != 18 || ec != std::errc() || ptr != p.data() + p.size()) {
      throw FeedError(name + ":" + std::to_string(i + 1) +
                      ": a station entry whose 17 fields are not on its line, separated by commas; write it on one "
                      "line as the station entries of a written description are");
    }
    // Stations are numbered 1, 2, ... in the order their lines appear; the name is the last field,
    // converted to UTF-8.
    s.stations.push_back(
        LineStation{static_cast<int>(s.stations.size()) + 1, position, cp1252_to_utf8(trimmed(fields[17])), i});
  }
  if (s.general_line == s.lines.size())
    throw FeedError(name + ": no \"[generale]\" line: is it a service description?");
  if (s.stations.empty()) throw FeedError(name + ": the service description lists no station");
  return s;
}

std::string with_times(const ServiceLines& service, int clock_s, const std::vector<StationTime>& times) {
  std::vector<std::string> lines = service.lines;
  const auto hms = [](int t) {
    return std::to_string(t / 3600) + ", " + std::to_string(t / 60 % 60) + ", " + std::to_string(t % 60);
  };
  // Station lines are rewritten before the clock line may be inserted, since an insertion shifts
  // every later line and the stored station indices would then point one line too high.
  for (const StationTime& t : times) {
    std::string& line = lines[service.stations.at(static_cast<std::size_t>(t.number) - 1).line];
    std::vector<std::string> fields = split(line);
    // Fields 14 to 16 take hours, minutes and seconds: 30600 s becomes "  8", " 30", " 0"; hours
    // are not wrapped at 24.
    fields[14] = "  " + std::to_string(t.seconds / 3600);
    fields[15] = " " + std::to_string(t.seconds / 60 % 60);
    fields[16] = " " + std::to_string(t.seconds % 60);
    line = fields[0];
    for (std::size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
  }
  // For example clock_s 30600 gives "orologio,    8, 30, 0".
  const std::string clock = "orologio,    " + hms(clock_s);
  if (service.clock_line < lines.size()) {
    lines[service.clock_line] = clock;
  } else {
    // With no clock entry, the new one goes right after the "[generale]" line.
    lines.insert(lines.begin() + static_cast<long>(service.general_line) + 1, clock);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The text's last line keeps its ending, or its lack of one.
    if (i + 1 == lines.size() && lines[i].empty()) break;
    out += lines[i] + "\r\n";
  }
  return out;
}

}  // namespace sb::gtfs

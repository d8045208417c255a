// A CSV file's columns found by the names of its header row (any order,
// extra columns ignored), and the feed's values: times and dates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gtfs_import/feed_rows.h"

namespace sb::gtfs {

class Columns {
 public:
  // `required` must all be there (a FeedError naming the file and the first
  // missing one); `optional` may be.
  Columns(const std::string& file, const Row& header, const std::vector<std::string>& required,
          const std::vector<std::string>& optional = {});
  // The value of `name` in `row`; empty when the column is absent or the row short.
  const std::string& get(const Row& row, const std::string& name) const;
  bool has(const std::string& name) const;
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::vector<std::pair<std::string, std::size_t>> index_;
};

// "where: what" for a message about a row of a file.
std::string at(const std::string& file, const Row& row);

// Seconds since the service day's noon minus 12 h of "H:MM:SS" or "HH:MM:SS"
// (hours may pass 24); nothing for an empty field; a FeedError otherwise.
std::optional<int> parse_time(const std::string& text, const std::string& where);
// YYYYMMDD (the feed) or YYYY-MM-DD (the command line) as a day number
// (days since 1970-01-01); nothing when it is no date.
std::optional<long> parse_date(const std::string& text);
// 0 Monday .. 6 Sunday.
int weekday(long day);
// An integer field, `fallback` when empty; a FeedError when it is no number.
long parse_int(const std::string& text, long fallback, const std::string& where, const std::string& column);

}  // namespace sb::gtfs

// A timetable feed as the import sees it: named CSV files, each a header row
// then data rows, handed over one row at a time so that a feed of a whole
// country is read in one pass without holding its stop times.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sb::gtfs {

// A feed that cannot be used; the message names the file and, where there
// is one, the line ("stop_times.txt:12: ...").
class FeedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Row {
  const std::vector<std::string>& fields;  // UTF-8, unquoted
  long line = 0;                           // of the file, where the row starts
};

class FeedRows {
 public:
  virtual ~FeedRows() = default;
  virtual bool has(const std::string& file) const = 0;
  // Every row of `file`, the header row first. A FeedError when the file is
  // missing or is no CSV.
  virtual void rows(const std::string& file, const std::function<void(const Row&)>& each) = 0;
};

}  // namespace sb::gtfs

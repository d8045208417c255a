// `check`: every scenario under some directories — description pairs by the
// naming rule (ROUTE_linea.txt with each ROUTE_TRAIN-.txt beside it) and
// compiled sets (ROUTE_TRAIN.sim with its .dat files) — compiled or read in
// memory, nothing written, and judged: the readers' and track completion's
// diagnostics, the compiled files' faults, and the timetable against the
// running times. Several scenarios at once; the report is in the order of
// the paths whatever the number of jobs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sb {

struct CheckOptions {
  std::vector<std::string> directories;
  std::string format = "text";  // text, json, sarif, github, junit
  unsigned jobs = 0;            // 0: one per hardware thread
  std::string train_file;
  bool notes = false;                // also the places where the train cannot keep the limit
  bool warnings_are_errors = false;  // a warning fails its scenario
};

// One thing to say about a scenario, at a place when there is one.
struct CheckDiagnostic {
  std::string file;  // as found under the directory named
  int line = 0;      // 1-based; 0 when there is no line
  int column = 0;
  std::string severity;  // "error", "warning" or "note"
  std::string rule;      // "reading-error-15", "timetable-impossible", "compiled-files", ...
  std::string message;   // UTF-8, without the severity
  int code = 0;          // a recorded error's number, shown with the severity ("error 15")
};

struct CheckedScenario {
  std::string path;  // the service description or the header file
  std::string kind;  // "descriptions" or "compiled"
  std::vector<CheckDiagnostic> diagnostics;
  int errors() const;
  int warnings() const;
  // An error, or a warning when warnings are errors: the exit status, the
  // summary and the JUnit report all follow this.
  bool fails(bool warnings_are_errors) const;
};

// The scenarios found under the directories, in order of path. A file named
// instead of a directory stands for the scenario it belongs to: a
// description for its pair (a line description for each service description
// beside it), a compiled file for its set. A path that cannot be read, or a
// file of no scenario, is named in `unreadable`; a directory without any
// scenario in `empty`.
struct FoundScenarios {
  struct Pair {
    std::string line, service;
  };
  std::vector<Pair> pairs;
  std::vector<std::string> compiled;     // header files
  std::vector<CheckDiagnostic> orphans;  // a service description without its line description
  std::vector<std::string> unreadable;
  std::vector<std::string> empty;
};
FoundScenarios find_scenarios(const std::vector<std::string>& directories);

// The 1-based line of the n-th station entry (n from 1) of a service
// description's text; 0 when there are fewer.
int station_line(const std::string& text, int n);
// The 1-based column of the station's time (its hours, the 14th value after
// the keyword) on that line; 1 when the line has fewer values.
int station_time_column(const std::string& text, int line);

int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sb

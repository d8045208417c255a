#include "cli/drive_command.h"

#include <algorithm>
#include <cmath>

#include "cli/compiled_input.h"
#include "cli/compiled_route.h"
#include "cli/described_scenario.h"
#include "cli/description_pair.h"
#include "cli/exit_status.h"
#include "cli/pair_in_memory.h"
#include "cli/whole_file.h"
#include "documents/cp1252.h"
#include "railway/drive_report.h"
#include "railway/route_profile.h"

namespace sb {

namespace {

// Seconds at each stop: up to a day. A range check alone lets "nan" through.
constexpr double kLongestDwell = 86400.0;
bool dwell_is_sound(double s) { return std::isfinite(s) && s >= 0.0 && s <= kLongestDwell; }

// The first --stop that names no station of the route, with what to give
// instead; empty when all name one.
std::string stop_not_on_route(const std::vector<int>& stops, const RouteProfile& route) {
  for (const int n : stops) {
    const auto same = [n](const TimetableStation& s) { return s.number == n; };
    if (std::any_of(route.stations.begin(), route.stations.end(), same)) continue;
    if (route.stations.empty()) return "--stop " + std::to_string(n) + ": the scenario has no station";
    const auto [low, high] =
        std::minmax_element(route.stations.begin(), route.stations.end(),
                            [](const TimetableStation& a, const TimetableStation& b) { return a.number < b.number; });
    return "--stop " + std::to_string(n) + ": the scenario has no station " + std::to_string(n) +
           "; its stations are numbered " + std::to_string(low->number) + " .. " + std::to_string(high->number);
  }
  return {};
}

std::string errors_text(int n) { return std::to_string(n) + (n == 1 ? " error" : " errors"); }

}  // namespace

int run_drive(const DriveCommandOptions& options, std::ostream& out, std::ostream& err) {
  if (options.json && options.csv) {
    err << "scenario-builder drive: --json and --csv exclude each other\n";
    return kExitFailure;
  }
  if (options.dwell_s && !dwell_is_sound(*options.dwell_s)) {
    err << "scenario-builder drive: --dwell must be a number of seconds from 0 to 86400 (a day)\n";
    return kExitFailure;
  }
  TrainModel train;
  if (!options.train_file.empty()) {
    const auto text = read_whole_file(options.train_file);
    if (!text) {
      err << "scenario-builder drive: " << options.train_file << ": cannot be read\n";
      return kExitFailure;
    }
    try {
      train = parse_train_file(*text);
      for (const std::string& w : unknown_train_members(*text))
        err << "scenario-builder drive: " << options.train_file << ": warning: " << w << '\n';
    } catch (const TrainFileError& e) {
      err << "scenario-builder drive: " << options.train_file << ": " << e.what() << '\n';
      return kExitFailure;
    }
  }
  std::string title;
  RouteProfile route;
  try {
    if (names_descriptions(options.paths)) {
      const PairInMemory pair = compile_pair_in_memory(options.paths[0], options.paths[1]);
      if (!pair.model) {
        err << pair.printed << "scenario-builder drive: " << pair.failure << '\n';
        return kExitFailure;
      }
      print_naming_notes(pair.naming, "scenario-builder drive: ", err);
      if (pair.naming.mismatch) err << "scenario-builder drive: warning: " << *pair.naming.mismatch << '\n';
      // What a description holds after an error is cut short: its run would
      // mislead (a route at 0 km/h).
      if (pair.error_code != 0) {
        err << pair.printed << "scenario-builder drive: the descriptions do not compile ("
            << errors_text(std::max(pair.errors, 1)) << "); correct them, then drive\n";
        return kExitFailure;
      }
      route = route_profile(*pair.model);
      title = cp1252_to_utf8(pair.model->RouteName) + " / " + cp1252_to_utf8(pair.model->TrainCode);
    } else {
      const auto located = locate_all(options.paths);
      if (located.size() != 1) {
        throw LocationError("the paths name " + std::to_string(located.size()) + " scenarios; give one");
      }
      const CompiledRoute compiled = read_compiled_route(located[0]);
      if (!compiled.route) {
        err << "scenario-builder drive: the compiled files cannot be read whole (see inspect)\n";
        print_findings(compiled.decoded, err);
        return kExitFailure;
      }
      if (!compiled.decoded.valid()) {
        // Values no compile writes (a station before the route's start) would
        // be driven as they stand: the author is told which.
        const std::size_t n = compiled.decoded.findings.size();
        err << "scenario-builder drive: warning: the compiled files hold " << n << (n == 1 ? " fault" : " faults")
            << " that no compile writes; driving what they hold:\n";
        for (const Finding& f : compiled.decoded.findings) {
          err << "  " << f.file << ": offset " << f.offset << ": " << f.message << '\n';
        }
      }
      route = *compiled.route;
      title = compiled.title;
    }
  } catch (const LocationError& e) {
    err << "scenario-builder drive: " << e.what() << '\n';
    return kExitFailure;
  } catch (const FileError& e) {
    err << "scenario-builder drive: " << e.what() << '\n';
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    err << "scenario-builder drive: out of memory\n";
    return kExitFailure;
  }
  if (const std::string refused = stop_not_on_route(options.stops, route); !refused.empty()) {
    err << "scenario-builder drive: " << refused << '\n';
    return kExitFailure;
  }
  DriveOptions drive_options;
  if (options.no_stops) {
    drive_options.stops = std::vector<int>{};
  } else if (!options.stops.empty()) {
    drive_options.stops = options.stops;
  }
  drive_options.dwell_s = options.dwell_s;
  drive_options.keep_curve = options.json;
  if (options.dwell_s) {
    // --dwell holds at every stop, the train file's own dwell times too.
    train.dwell_s = *options.dwell_s;
    train.dwell_by_station_s.clear();
  }
  const DriveResult result = drive(route, train, drive_options);
  if (options.json) {
    out << drive_json(result);
  } else if (options.csv) {
    write_drive_csv(result, out);
  } else {
    out << "drive: " << cp1252_to_utf8(title) << '\n';
    write_drive_text(result, out);
  }
  return result.timetable_fails() ? kExitRecordedError : kExitOk;
}

}  // namespace sb

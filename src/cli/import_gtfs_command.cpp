#include "cli/import_gtfs_command.h"

#include <filesystem>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/guarded_writes.h"
#include "cli/shown_path.h"
#include "cli/whole_file.h"
#include "model/file_names.h"
#include "model/scenario_naming.h"
#ifdef SB_GTFS_IMPORT
#include "gtfs_import/columns.h"
#include "gtfs_import/feed_files.h"
#include "gtfs_import/gtfs_import.h"
#endif

namespace sb {

namespace {

constexpr const char* kCommand = "scenario-builder import-gtfs: ";

}  // namespace

#ifdef SB_GTFS_IMPORT

namespace {

// HH:MM as minutes after midnight.
std::optional<int> minutes(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int h = (text[0] - '0') * 10 + (text[1] - '0'), m = (text[3] - '0') * 10 + (text[4] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  return h * 60 + m;
}

// The choice of trip from the options; an empty refusal when it is sound.
std::string choice_from(const ImportGtfsOptions& o, gtfs::TripChoice& choice) {
  if (o.trip.empty() == o.route.empty()) return "name one trip: --trip ID, or --route NAME --date YYYY-MM-DD";
  if (!o.trip.empty()) {
    if (!o.date.empty() || o.departs) return "--trip names the trip: --date and --departs go with --route";
    choice.trip_id = o.trip;
    return "";
  }
  choice.route = o.route;
  if (o.date.empty()) return "--route needs --date YYYY-MM-DD: the day whose trips are looked at";
  choice.date = gtfs::parse_date(o.date);
  if (!choice.date || o.date.size() != 10) return "--date \"" + o.date + "\" is no date YYYY-MM-DD";
  if (o.departs) {
    choice.departs = minutes(*o.departs);
    if (!choice.departs) return "--departs \"" + *o.departs + "\" is no time HH:MM";
  }
  return "";
}

bool usable_identifier(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80 ||
        std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

int run_import_gtfs(const ImportGtfsOptions& options, std::ostream& out, std::ostream& err) {
  gtfs::TripChoice choice;
  if (const std::string refused = choice_from(options, choice); !refused.empty()) {
    err << kCommand << refused << "\n";
    return kExitFailure;
  }
  const std::optional<std::string> service = read_whole_file(options.service_path);
  if (!service) {
    err << kCommand << options.service_path << ": cannot be read\n";
    return kExitFailure;
  }
  // The written description keeps the route and train of the one given.
  const std::string file_name = std::filesystem::path(options.service_path).filename().string();
  const ScenarioNames names = scenario_names(file_name, DescriptionKind::Service);
  const std::string route = names.route.empty() ? kEmbeddedRoute : names.route;
  const std::string train = options.train_code.value_or(names.train.empty() ? kEmbeddedTrain : names.train);
  if (!usable_identifier(train)) {
    err << kCommand << "the identifier \"" << train
        << "\" cannot name files: plain ASCII letters, digits and _ serve best\n";
    return kExitFailure;
  }
  try {
    const auto feed = gtfs::open_feed(options.feed);
    const gtfs::ImportResult r = gtfs::import_trip(*feed, choice, *service, options.service_path);
    const std::string service_name = service_description_name(route, train);
    const std::string train_name = route + "_" + train + "_train.json";
    const std::vector<OutputFile> outputs = {
        {service_name, r.service}, {train_name, r.train_file}, {route + "_" + train + "_gtfs.txt", r.report}};
    if (!write_import(options.output_directory, outputs, options.force, kCommand, err)) return kExitFailure;
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    const auto shown = [&](const std::string& name) { return shown_file(options.output_directory, separator, name); };
    out << r.report << "\nwrote " << shown_files(options.output_directory, outputs)
        << "\ndrive it with: scenario-builder drive LINE " << shown(service_name) << " --train " << shown(train_name)
        << "\n";
    return kExitOk;
  } catch (const gtfs::FeedError& e) {
    err << kCommand << e.what() << "\nnothing written\n";
  } catch (const FileError& e) {
    err << kCommand << e.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << kCommand << "out of memory; nothing written\n";
  }
  return kExitFailure;
}

#else

int run_import_gtfs(const ImportGtfsOptions&, std::ostream&, std::ostream& err) {
  err << kCommand << "this build has no timetable feed libraries (libzip, libcsv): the command is not in it\n";
  return kExitFailure;
}

#endif

}  // namespace sb

#include "cli/import_osm_command.h"

#include <filesystem>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/guarded_writes.h"
#include "cli/shown_path.h"
#include "model/file_names.h"
#ifdef SB_OSM_IMPORT
#include "osm_import/osm_import.h"
#endif

namespace sb {

namespace {

constexpr const char* kCommand = "scenario-builder import-osm: ";

}  // namespace

#ifdef SB_OSM_IMPORT

namespace {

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

int run_import_osm(const ImportOsmOptions& options, std::ostream& out, std::ostream& err) {
  osm::ImportOptions o;
  o.map_file = options.map_file;
  o.relation = options.relation;
  o.from = options.from;
  o.to = options.to;
  o.route_name = options.route_name;
  o.train_code = options.train_code;
  o.dem_files = options.dem_files;
  const std::string route = osm::default_route_name(o);
  for (const std::string& id : {route, options.train_code}) {
    if (!usable_identifier(id)) {
      err << kCommand << "the identifier \"" << id
          << "\" cannot name files: plain ASCII letters, digits and _ serve best\n";
      return kExitFailure;
    }
  }
  try {
    const osm::ImportResult r = osm::import_osm(o);
    const std::string line_name = line_description_name(route);
    const std::string service_name = service_description_name(route, options.train_code);
    // A description imported before and edited since is not replaced
    // without --force, as export and decompile do.
    const std::vector<OutputFile> outputs = {
        {line_name, r.texts.line}, {service_name, r.texts.service}, {route + "_import.txt", r.report}};
    if (!write_import(options.output_directory, outputs, options.force, kCommand, err)) return kExitFailure;
    // The names follow the naming rule, so compile needs no --route/--train.
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    const auto shown = [&](const std::string& name) { return shown_file(options.output_directory, separator, name); };
    out << r.report << "\nwrote " << shown_files(options.output_directory, outputs)
        << "\ncompile them with: scenario-builder compile " << shown(line_name) << " " << shown(service_name)
        << " -o DIR\n";
    if (r.fidelity.error_code != 0) {
      err << kCommand << "the written descriptions end their compile with error code " << r.fidelity.error_code << "\n";
      return kExitRecordedError;
    }
    return kExitOk;
  } catch (const osm::ImportError& e) {
    err << kCommand << e.what() << "; nothing written\n";
  } catch (const FileError& e) {
    err << kCommand << e.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << kCommand << "out of memory; nothing written\n";
  }
  return kExitFailure;
}

#else

int run_import_osm(const ImportOsmOptions&, std::ostream&, std::ostream& err) {
  err << kCommand << "this build has no map libraries: the command is not in it\n";
  return kExitFailure;
}

#endif

}  // namespace sb

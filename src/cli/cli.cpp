/*
 * Parses the command line into one of fourteen subcommands and runs it, or runs the start-up
 * scenario when there are no arguments. Every subcommand's options are bound to locals or option
 * structs declared just beside it, so parsing fills them directly. After parsing, each subcommand
 * is tested in turn for having been parsed; the few settings that are inverted or converted are
 * filled in then, and the chosen run function's return value becomes the process exit status.
 */
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "cli/check_command.h"
#include "cli/compile_command.h"
#include "cli/decompile_command.h"
#include "cli/diff_command.h"
#include "cli/drive_command.h"
#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/import_gtfs_command.h"
#include "cli/import_osm_command.h"
#include "cli/inspect_command.h"
#include "cli/plot_command.h"
#include "cli/run_command.h"
#include "cli/run_sequence.h"
#include "cli/usage_help.h"
#include "cli/view_command.h"
#include "cli/watch_command.h"
#include "lsp/lsp_server.h"
#include "platform/platform.h"

#ifndef SB_VERSION
// Used when the build defines no version; it appears in the --version text.
#define SB_VERSION "0"
#endif
#ifndef SB_PLATFORM
// Used when the build names no platform; it appears in brackets in the --version text.
#define SB_PLATFORM "unknown"
#endif

namespace sb {

namespace {

// Shared by compile and watch, whose --route options behave the same.
constexpr const char* kRouteHelp =
    "Route identifier (default: from the file names ROUTE_linea.txt and ROUTE_TRAIN-.txt, else ORSEA_MONTELBA)";
// Shared by the PATH arguments of inspect, plot and view.
constexpr const char* kScenarioPaths =
    "A directory or any of the three compiled files, or LINE SERVICE descriptions (compiled in memory)";
// Shared by the --train options of compile and watch.
constexpr const char* kTrainHelp = "Train identifier (default: from the file name ROUTE_TRAIN-.txt, else RX17)";

}  // namespace

// Defines every subcommand, parses once and runs the one that was parsed; its return value is the
// exit status.
int run_cli(int argc, char** argv) {
  // Without arguments the program is what it always was: the start-up run.
  if (argc <= 1) return form_load(native_platform());

  // The launcher on PATH of an installed program says so: there the program
  // sits in a system folder and the start-up run is `run DIR` instead.
  const bool installed = std::getenv("SCENARIO_BUILDER_INSTALLED") != nullptr;
  // Named, so that usage lines show the command as typed, not the path of
  // the program behind the launcher.
  CLI::App app{installed ? "scenario-builder: the scenario compiler of a train-driving simulator.\n"
                           "`scenario-builder run DIR` runs the embedded scenario ORSEA_MONTELBA / RX17 into DIR."
                         : "scenario-builder: the scenario compiler of a train-driving simulator.\n"
                           "Without arguments: writes the embedded scenario ORSEA_MONTELBA / RX17 next to the\n"
                           "program, reads it back and writes the compiled files there.",
               "scenario-builder"};
  // Prints "scenario-builder VERSION (PLATFORM)".
  app.set_version_flag("--version", std::string("scenario-builder ") + SB_VERSION + " (" + SB_PLATFORM + ")");
  // At most one subcommand; anything else on the line is named in the error.
  app.require_subcommand(0, 1);
  // Options are "-x" and "--name" everywhere: an argument starting with "/"
  // is a path ("/data/line.txt"), never a Windows-style option (subcommands
  // made from here on take the setting).
  app.allow_windows_style_options(false);

  // Kept as "." when DIR is left out, which the help text promises.
  std::string export_dir = ".";
  auto* exp = app.add_subcommand("export", "Write the five embedded documents into DIR (default: .)");
  exp->add_option("DIR", export_dir, "Directory to write into");
  bool export_force = false;
  // Without --force, differing documents are not replaced.
  exp->add_flag("--force", export_force, "Replace documents whose content differs (edited ones)");

  std::string run_dir;
  auto* run = app.add_subcommand("run", "Run the embedded scenario into DIR: the six files of the start-up run");
  // Unlike export, run has no default directory: DIR must be given.
  run->add_option("DIR", run_dir, "Directory to write into (made when missing)")->required();

  CompileOptions compile;
  auto* cmp = app.add_subcommand("compile", "Compile a line and a service description into the three compiled files");
  // Positional: the first argument is the line description, the second the service description.
  cmp->add_option("LINE", compile.line_path, "Line description")->required();
  cmp->add_option("SERVICE", compile.service_path, "Service description")->required();
  cmp->add_option("-o,--output", compile.output_directory, "Directory for the compiled files (default: .)");
  cmp->add_option("--route", compile.route_name, kRouteHelp)->check(not_empty());
  cmp->add_option("--train", compile.train_code, kTrainHelp)->check(not_empty());
  // A negative flag: compile.profile is set to its opposite only after parsing, so the profile is
  // built unless --no-profile is given.
  bool no_profile = false;
  cmp->add_flag("--no-profile", no_profile, "Do not build the plan nor write the profile file");
  cmp->add_flag("--Werror", compile.warnings_are_errors, "Treat warnings as errors");
  cmp->add_flag("-q,--quiet", compile.quiet, "Do not print warnings");
  // IsMember rejects any encoding other than the two named before run_compile sees it.
  cmp->add_option("--encoding", compile.encoding, "How the descriptions are saved: cp1252 (default) or utf-8")
      ->check(CLI::IsMember({"cp1252", "utf-8"}));

  std::vector<std::string> inspect_paths;
  bool inspect_json = false;
  auto* ins = app.add_subcommand("inspect", "Print a compiled scenario for a person and check it (exit 1 when faulty)");
  // PATH takes several values, since LINE SERVICE descriptions are two paths.
  ins->add_option("PATH", inspect_paths, kScenarioPaths)->required();
  ins->add_flag("--json", inspect_json, "Print one JSON document");

  std::vector<std::string> plot_paths;
  std::string plot_output;
  auto* plt =
      app.add_subcommand("plot", "Draw a compiled scenario as one SVG: the plan and the profiles along the track");
  plt->add_option("PATH", plot_paths, kScenarioPaths)->required();
  // An output file is required; plot has no default.
  plt->add_option("-o,--output", plot_output, "The SVG file to write")->required();

  std::vector<std::string> view_paths;
  std::string view_output;
  auto* vw =
      app.add_subcommand("view", "Write one self-contained HTML page: a zoomable map of the plan over the profiles");
  vw->add_option("PATH", view_paths, kScenarioPaths)->required();
  vw->add_option("-o,--output", view_output, "The HTML file to write")->required();

  DecompileOptions decompile;
  auto* dec = app.add_subcommand(
      "decompile", "Write the descriptions that compile to the given compiled files (exit 1 when they cannot)");
  dec->add_option("PATH", decompile.paths, "A directory or any of the three compiled files")->required();
  dec->add_option("-o,--output", decompile.output_directory, "Directory for the two descriptions")->required();
  // When left out, the route stored in the compiled files names the descriptions.
  dec->add_option("--route", decompile.route_name, "Route identifier for the file names (default: the stored one)")
      ->check(not_empty());
  dec->add_option("--train", decompile.train_code, "Train identifier for the file names (default: the stored one)")
      ->check(not_empty());
  dec->add_flag("--force", decompile.force, "Replace descriptions whose content differs (edited ones)");

  std::string diff_a, diff_b;
  bool diff_json = false;
  auto* dif = app.add_subcommand("diff", "Compare two compiled scenarios by meaning (exit 1 when they differ)");
  dif->add_option("A", diff_a, "A directory or any of the three compiled files")->required();
  dif->add_option("B", diff_b, "The other scenario")->required();
  // Without --json the comparison is printed for a person.
  dif->add_flag("--json", diff_json, "Print one JSON document");

  DriveCommandOptions drive;
  auto* drv = app.add_subcommand(
      "drive", "Running times of a scenario against its timetable (exit 1 when a station's time cannot be kept)");
  drv->add_option("PATH", drive.paths, "A compiled scenario (directory or file), or LINE SERVICE descriptions")
      ->required();
  drv->add_option("--train", drive.train_file, "Train file (JSON); default: a typical passenger train");
  auto* drv_json = drv->add_flag("--json", drive.json, "Print one JSON document, curves included");
  // excludes makes --csv together with --json a parse error.
  drv->add_flag("--csv", drive.csv, "Print the stations as CSV")->excludes(drv_json);
  // Each --stop adds one station number to drive.stops.
  drv->add_option("--stop", drive.stops, "Station number where the train stops (repeat; replaces the default)");
  drv->add_flag("--no-stops", drive.no_stops, "The train stops only at the last station");
  // The drive command checks the value itself, "nan" included.
  drv->add_option("--dwell", drive.dwell_s, "Seconds at each stop (default 60, or the train file's)");

  CheckOptions check;
  auto* chk = app.add_subcommand(
      "check", "Check every scenario under the directories in memory: diagnostics and timetable (exit 1 on an error)");
  // Several directories or files may follow; each is searched by find_scenarios.
  chk->add_option("DIR", check.directories, "Directories to search (description pairs and compiled sets)")->required();
  // The same set run_check checks again itself.
  chk->add_option("--format", check.format, "text, json, sarif, github or junit (default: text)")
      ->check(CLI::IsMember({"text", "json", "sarif", "github", "junit"}));
  // A value given on the line must lie between 1 and 1024; only the unset default 0 means one per
  // hardware thread.
  chk->add_option("--jobs,-j", check.jobs, "Scenarios checked at once (default: one per hardware thread)")
      ->check(within(1, 1024));
  chk->add_option("--train", check.train_file, "Train file (JSON) for the timetable check");
  chk->add_flag("--notes", check.notes, "Also note where the train cannot keep the limit");
  chk->add_flag("--Werror", check.warnings_are_errors, "Treat warnings as errors");

  WatchOptions watch;
  bool watch_no_profile = false;
  auto* wat = app.add_subcommand(
      "watch", "Compile as compile does, then again on every save; --serve shows it live in a browser");
  wat->add_option("LINE", watch.compile.line_path, "Line description")->required();
  wat->add_option("SERVICE", watch.compile.service_path, "Service description")->required();
  wat->add_option("-o,--output", watch.compile.output_directory, "Directory for the compiled files (default: .)");
  wat->add_option("--route", watch.compile.route_name, kRouteHelp)->check(not_empty());
  wat->add_option("--train", watch.compile.train_code, kTrainHelp)->check(not_empty());
  // Inverted into watch.compile.profile after parsing, as for compile.
  wat->add_flag("--no-profile", watch_no_profile, "Do not build the plan nor write the profile file");
  wat->add_flag("--Werror", watch.compile.warnings_are_errors, "Treat warnings as errors");
  wat->add_flag("-q,--quiet", watch.compile.quiet, "Do not print warnings");
  wat->add_option("--encoding", watch.compile.encoding, "How the descriptions are saved: cp1252 (default) or utf-8")
      ->check(CLI::IsMember({"cp1252", "utf-8"}));
  wat->add_option("--serve", watch.serve, "Serve the live page on [ADDRESS:]PORT (address 127.0.0.1 unless given)");
  // Starts from watch.quiet's default, so leaving out --quiet-ms keeps it; the value is copied
  // back into watch.quiet after parsing.
  int quiet_ms = static_cast<int>(watch.quiet.count());
  // Not in the help: the tests lengthen the quiet period that closes a burst of saves.
  wat->add_option("--quiet-ms", quiet_ms)->check(within(1, 60000, "ms"))->group("");
  ImportOsmOptions import_osm;
  // Read into locals rather than the options struct, so count() can tell an option that was given
  // from one left at 0.
  std::int64_t import_relation = 0, import_from = 0, import_to = 0;
  auto* imp = app.add_subcommand(
      "import-osm",
      "Write the descriptions of a railway of a map file (.osm, .osm.pbf, .osm.bz2): a route relation "
      "or the shortest railway path between two nodes");
  imp->add_option("FILE", import_osm.map_file, "The map file")->required();
  auto* imp_relation = imp->add_option("--relation", import_relation, "A route=train, railway or tracks relation");
  auto* imp_from = imp->add_option("--from", import_from, "First node of the path");
  auto* imp_to = imp->add_option("--to", import_to, "Last node of the path");
  // The two needs make --from and --to come together or not at all; --relation below excludes
  // both.
  imp_from->needs(imp_to);
  imp_to->needs(imp_from);
  imp_relation->excludes(imp_from)->excludes(imp_to);
  imp->add_option("-o,--output", import_osm.output_directory, "Directory for the descriptions and the report")
      ->required();
  imp->add_option("--route", import_osm.route_name, "Route identifier (default: OSM_ and the relation or the nodes)")
      ->check(not_empty());
  imp->add_option("--train", import_osm.train_code, "Train identifier (default: RX17)")->check(not_empty());
  // The option takes several tiles.
  imp->add_option("--dem", import_osm.dem_files, "SRTM elevation tiles (.hgt) for the gradients");
  imp->add_flag("--force", import_osm.force, "Replace descriptions whose content differs (edited ones)");
  ImportGtfsOptions import_gtfs;
  auto* gtf = app.add_subcommand(
      "import-gtfs",
      "Put a published trip's times (a GTFS feed) into the stations of a line's service description, with a train "
      "file of its stops and dwell times");
  gtf->add_option("FEED", import_gtfs.feed, "The feed: a .zip or a folder")->required();
  gtf->add_option("SERVICE", import_gtfs.service_path, "The line's service description, whose stations get the times")
      ->required();
  gtf->add_option("--trip", import_gtfs.trip, "The trip's trip_id")->check(not_empty());
  gtf->add_option("--route", import_gtfs.route, "The route (short name, long name or id) whose trip on --date is taken")
      ->check(not_empty());
  // The date is used with --route, as its help says; the parser does not tie them.
  gtf->add_option("--date", import_gtfs.date, "The day the trip runs (YYYY-MM-DD), with --route");
  gtf->add_option("--departs", import_gtfs.departs, "The trip's departure (HH:MM) when the route has several that day");
  gtf->add_option("-o,--output", import_gtfs.output_directory,
                  "Directory for the description, train file and report "
                  "(default: .)");
  gtf->add_option("--train", import_gtfs.train_code, "Train identifier (default: the service description's)")
      ->check(not_empty());
  gtf->add_flag("--force", import_gtfs.force, "Replace files whose content differs (edited ones)");
  auto* lsp = app.add_subcommand(
      "lsp", "Serve the line and service descriptions to an editor (Language Server Protocol on stdin/stdout)");
  bool lsp_stdio = true;
  lsp->add_flag("--stdio", lsp_stdio,
                "Standard input and output (the only transport; accepted for clients that pass it)");

  try {
    // A ParseError goes to report_parse_error with the arguments after the program name; its
    // return is the exit status.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return report_parse_error(app, e, std::vector<std::string>(argv + 1, argv + argc), std::cerr);
  }

  // At most one subcommand can be parsed, so the order of these tests does not change which one
  // runs.
  if (exp->parsed()) return run_export(export_dir, export_force, std::cout, std::cerr);
  if (run->parsed()) return run_embedded(run_dir, std::cerr);
  if (cmp->parsed()) {
    // Only the parsed subcommand's inverted flag is turned into its profile setting.
    compile.profile = !no_profile;
    return run_compile(compile, std::cout, std::cerr);
  }
  if (ins->parsed()) return run_inspect(inspect_paths, inspect_json, std::cout, std::cerr);
  if (plt->parsed()) return run_plot(plot_paths, plot_output, std::cerr);
  if (vw->parsed()) return run_view(view_paths, view_output, std::cerr);
  if (dec->parsed()) return run_decompile(decompile, std::cout, std::cerr);
  if (dif->parsed()) return run_diff(diff_a, diff_b, diff_json, std::cout, std::cerr);
  if (drv->parsed()) return run_drive(drive, std::cout, std::cerr);
  if (chk->parsed()) return run_check(check, std::cout, std::cerr);
  if (wat->parsed()) {
    watch.compile.profile = !watch_no_profile;
    // Converted back from whole milliseconds into the watch options.
    watch.quiet = std::chrono::milliseconds(quiet_ms);
    return run_watch(watch, std::cout, std::cerr);
  }
  if (lsp->parsed()) return run_lsp();
  if (imp->parsed()) {
    // count() is above 0 only for an option given on the line, so a default 0 is never taken for a
    // relation or a node.
    if (imp_relation->count() > 0) import_osm.relation = import_relation;
    if (imp_from->count() > 0) import_osm.from = import_from, import_osm.to = import_to;
    // Neither option is required by the parser, so naming one of the two choices is enforced here.
    if (!import_osm.relation && !import_osm.from) {
      std::cerr
          << "scenario-builder import-osm: name a relation (--relation ID) or two nodes (--from NODE --to NODE)\n";
      return kExitFailure;
    }
    return run_import_osm(import_osm, std::cout, std::cerr);
  }
  if (gtf->parsed()) return run_import_gtfs(import_gtfs, std::cout, std::cerr);
  // Reached when the arguments parse but name no subcommand.
  std::cerr << "scenario-builder: a command is needed (export, run, compile, inspect, plot, view, decompile, diff, "
               "drive, check, watch, lsp, import-osm, import-gtfs); see --help\n";
  return kExitFailure;
}

}  // namespace sb

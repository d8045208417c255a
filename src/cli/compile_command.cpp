#include "cli/compile_command.h"

#include "cli/author_inputs.h"
#include "cli/command_inputs.h"
#include "cli/cp1252_names.h"
#include "cli/description_pair.h"
#include "cli/exit_status.h"
#include "cli/shown_path.h"
#include "compile/track_completion.h"
#include "model/counted_noun.h"
#include "model/file_names.h"
#include "platform/directory_files.h"
#include "platform/directory_lock.h"
#include "platform/platform.h"

namespace sb {

namespace {

char separator() { return native_platform().path_separator(); }

}  // namespace

CompileOutcome compile_descriptions(const CompileOptions& options, std::ostream& err, bool keep_diagnostics) {
  CompileOutcome outcome;
  outcome.status = kExitFailure;
  for (const auto& [what, given] : {std::pair{"route", &options.route_name}, std::pair{"train", &options.train_code}}) {
    // A name typed on the command line is judged before the files are:
    // a usage mistake is said first.
    if (*given && (!check_identifier(what, **given, err) || !identifier_bytes(what, **given, err))) return outcome;
  }
  if (!check_input("line description", options.line_path, err) ||
      !check_input("service description", options.service_path, err)) {
    return outcome;
  }
  const TakenPair pair =
      take_description_pair(options.line_path, options.service_path, options.route_name, options.train_code);
  if (!pair.naming) {
    err << "scenario-builder: " << pair.refusal << '\n';
    return outcome;
  }
  const ScenarioNaming& naming = *pair.naming;
  // Names taken from the files become file names just as typed ones do.
  if (!check_identifier("route", naming.route, err) || !check_identifier("train", naming.train, err)) return outcome;
  const auto route = identifier_bytes("route", naming.route, err);
  const auto train = route ? identifier_bytes("train", naming.train, err) : std::nullopt;
  if (!route || !train) return outcome;
  ScenarioModel model;
  model.RouteName = *route;
  model.TrainCode = *train;
  AuthorInputs inputs(line_description_name(model.RouteName), options.line_path,
                      service_description_name(model.RouteName, model.TrainCode), options.service_path);
  if (options.encoding == "utf-8") {
    // A letter the simulator's text cannot hold is refused before anything is written.
    if (const auto refused = inputs.convert_from_utf8()) {
      err << *refused << "\nscenario-builder: nothing was written\n";
      return outcome;
    }
  }
  if (!prepare_output(options.output_directory, err)) return outcome;
  DirectoryFiles directory(options.output_directory, separator());
  Cp1252NamedFiles outputs(directory);
  DiagnosticPrinter printer(err, !options.quiet, options.warnings_are_errors);
  if (keep_diagnostics) printer.keep_reported(&outcome.diagnostics);
  model.diagnostics.sink = &printer;
  outcome.route_name = naming.route;
  outcome.train_code = naming.train;
  if (!options.quiet) print_naming_notes(naming, "scenario-builder: ", err);
  // Two files of different routes are most often a wrong pair: a warning,
  // which --Werror makes an error.
  const int mismatches = naming.mismatch ? 1 : 0;
  if (naming.mismatch) {
    if (!options.quiet) err << "scenario-builder: warning: " << *naming.mismatch << '\n';
    if (keep_diagnostics) {
      ReportedDiagnostic d;
      d.where.file = options.service_path;
      d.text = "warning: " + *naming.mismatch;
      outcome.diagnostics.push_back(std::move(d));
    }
  }
  const auto counted = [&] {
    outcome.error_code = model.ErrorCode;
    outcome.errors = printer.errors();
    outcome.warnings = printer.warnings() + mismatches;
  };
  try {
    // Runs into one directory take turns, so its three files always come
    // from one compile.
    DirectoryLock lock(options.output_directory, separator());
    memorizza_percorso(model, options.profile ? 1 : 0, inputs, outputs);
    outcome.files_written = true;
  } catch (const FatalError& e) {
    err << " Errore n. " << e.code() << '\n';
    counted();
    outcome.error_code = e.code();
    outcome.status = kExitFatal;
    return outcome;
  } catch (const NoTrackError& e) {
    err << "scenario-builder: " << e.what() << "; no compiled file written\n";
    counted();
    return outcome;
  } catch (const FileError& e) {
    err << "scenario-builder: " << e.what() << '\n';
    counted();
    return outcome;
  } catch (const std::exception& e) {
    err << "scenario-builder: " << e.what() << '\n';
    counted();
    return outcome;
  }
  counted();
  outcome.status = kExitOk;
  if (model.ErrorCode != 0) {
    outcome.status = kExitRecordedError;
  } else if (options.warnings_are_errors && outcome.warnings > 0) {
    err << "scenario-builder: " << counted_noun(outcome.warnings, "warning") << " treated as errors (--Werror)\n";
    outcome.status = kExitRecordedError;
  }
  return outcome;
}

int run_compile(const CompileOptions& options, std::ostream& out, std::ostream& err) {
  const CompileOutcome outcome = compile_descriptions(options, err);
  if (outcome.files_written && !options.quiet) {
    const std::string route = outcome.route_name, train = outcome.train_code;
    const std::string directory = shown_directory(options.output_directory);
    if (options.profile) {
      out << "wrote " << profile_file_name(route) << ", " << header_file_name(route, train) << " and "
          << track_file_name(route, train);
    } else {
      out << "wrote " << header_file_name(route, train) << " and " << track_file_name(route, train);
    }
    out << " in " << directory << '\n';
  }
  return outcome.status;
}

}  // namespace sb

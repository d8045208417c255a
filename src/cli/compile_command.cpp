#include "cli/compile_command.h"

#include "cli/author_inputs.h"
#include "cli/command_inputs.h"
#include "cli/cp1252_names.h"
#include "cli/exit_status.h"
#include "compile/track_completion.h"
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
  if (!check_identifier("route", options.route_name, err) || !check_identifier("train", options.train_code, err)) {
    return outcome;
  }
  const auto route = identifier_bytes("route", options.route_name, err);
  const auto train = route ? identifier_bytes("train", options.train_code, err) : std::nullopt;
  if (!route || !train) return outcome;
  if (!check_input("line description", options.line_path, err) ||
      !check_input("service description", options.service_path, err)) {
    return outcome;
  }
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
  const auto counted = [&] {
    outcome.error_code = model.ErrorCode;
    outcome.errors = printer.errors();
    outcome.warnings = printer.warnings();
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
  } else if (options.warnings_are_errors && printer.warnings() > 0) {
    err << "scenario-builder: " << printer.warnings() << " warning(s) treated as errors (--Werror)\n";
    outcome.status = kExitRecordedError;
  }
  return outcome;
}

int run_compile(const CompileOptions& options, std::ostream& err) { return compile_descriptions(options, err).status; }

}  // namespace sb

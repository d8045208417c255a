// `compile`: the author's two descriptions read as the start-up run reads its
// own, and the compiled files written.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/diagnostic_printer.h"

namespace sb {

struct CompileOptions {
  std::string line_path;
  std::string service_path;
  std::string output_directory = ".";
  // Given with --route and --train; else from the file names (see
  // model/scenario_naming.h).
  std::optional<std::string> route_name;
  std::optional<std::string> train_code;
  bool profile = true;
  bool warnings_are_errors = false;
  bool quiet = false;
  // "cp1252": the files are read byte for byte; "utf-8": they are converted first.
  std::string encoding = "cp1252";
};

// What one compile ended with: the exit status `compile` gives, the final
// ErrorCode, how many errors and warnings were reported and, when asked
// for, each of them (for the live page of `watch`).
struct CompileOutcome {
  int status = 0;
  int error_code = 0;
  int errors = 0;
  int warnings = 0;
  bool files_written = false;  // the compiled files were replaced by this compile
  // The identifiers the compiled files are named for (UTF-8); empty when the
  // compile stopped before naming them.
  std::string route_name;
  std::string train_code;
  std::vector<ReportedDiagnostic> diagnostics;
};

// Reads the author's descriptions exactly as the start-up run reads its own
// (without deleting them) and writes the compiled files; the diagnostics and
// any failure are printed to `err`, and kept in the outcome when
// `keep_diagnostics`.
CompileOutcome compile_descriptions(const CompileOptions& options, std::ostream& err, bool keep_diagnostics = false);

// `compile`: says on `out` which files it wrote and where, unless quiet.
int run_compile(const CompileOptions& options, std::ostream& out, std::ostream& err);

}  // namespace sb

// A line and a service description compiled in memory, as `compile` would
// compile them, short of writing the files: the model with its track
// completed, the final error code and every diagnostic with its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/diagnostic_printer.h"
#include "model/scenario_model.h"
#include "model/scenario_naming.h"

namespace sb {

struct PairInMemory {
  std::shared_ptr<ScenarioModel> model;
  int error_code = 0;
  // Why there is no usable model (unreadable file, no track, fatal error);
  // empty when there is one.
  std::string failure;
  // The files cannot be a pair (the same file twice, swapped): `failure` says why.
  bool refused = false;
  // How the scenario was named, with what the author should be told.
  ScenarioNaming naming;
  std::vector<ReportedDiagnostic> diagnostics;
  std::string printed;  // the diagnostics as `compile` prints them
  int errors = 0;
  int warnings = 0;
};

// Named by the naming rule (model/scenario_naming.h) from the file names.
PairInMemory compile_pair_in_memory(const std::string& line_path, const std::string& service_path);

}  // namespace sb

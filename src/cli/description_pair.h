// The author's two descriptions as every command takes them: both readable,
// the line description first, and the scenario named by the one naming rule
// (model/scenario_naming.h).
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "model/scenario_naming.h"

namespace sb {

struct TakenPair {
  std::optional<ScenarioNaming> naming;  // nothing when refused
  std::string refusal;                   // why, in the author's words
};

// Reads both files to tell their kinds; refuses the same file twice, a
// swapped pair and a file that cannot be read, before anything is written.
// `with_options`: the command takes --route and --train.
TakenPair take_description_pair(const std::string& line_path, const std::string& service_path,
                                const std::optional<std::string>& route, const std::optional<std::string>& train,
                                bool with_options = true);

// The naming notes ("note: the train is named RX17, ...") after `prefix`.
void print_naming_notes(const ScenarioNaming& naming, const std::string& prefix, std::ostream& err);

}  // namespace sb

// `view`, `plot` and `inspect` take the author's two descriptions as
// well as a compiled set: the pair is compiled in memory, as `compile` would
// write it, and read back as a compiled set would be.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "decode/located_scenario.h"
#include "model/memory_files.h"
#include "model/scenario_model.h"

namespace sb {

// Two paths that end in ".txt": a line and a service description.
bool names_descriptions(const std::vector<std::string>& paths);

struct DescribedScenario {
  LocatedScenario where;  // file names as compile would write them, no directory
  MemoryFiles files;      // the three compiled files under those names
  std::shared_ptr<const ScenarioModel> model;
};

// The pair's model with its track completed; null when the pair is refused
// or does not compile without errors: what the compile said is printed
// after `who` ("scenario-builder view: ").
std::shared_ptr<const ScenarioModel> compile_described_model(const std::vector<std::string>& paths,
                                                             const std::string& who, std::ostream& err);

// The same, with the compiled files. Nothing when the pair is refused or does not compile without errors: what
// the compile said is printed after `who` ("scenario-builder view: ").
std::optional<DescribedScenario> compile_described(const std::vector<std::string>& paths, const std::string& who,
                                                   std::ostream& err);

}  // namespace sb

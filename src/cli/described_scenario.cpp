#include "cli/described_scenario.h"

#include <algorithm>

#include "cli/description_pair.h"
#include "cli/pair_in_memory.h"
#include "compile/compiled_files.h"
#include "documents/cp1252.h"
#include "model/counted_noun.h"
#include "model/file_names.h"

namespace sb {

namespace {

bool is_description(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
}

}  // namespace

bool names_descriptions(const std::vector<std::string>& paths) {
  return paths.size() == 2 && is_description(paths[0]) && is_description(paths[1]);
}

std::shared_ptr<const ScenarioModel> compile_described_model(const std::vector<std::string>& paths,
                                                             const std::string& who, std::ostream& err) {
  const PairInMemory pair = compile_pair_in_memory(paths[0], paths[1]);
  err << pair.printed;
  if (!pair.model) {
    err << who << pair.failure << '\n';
    return nullptr;
  }
  print_naming_notes(pair.naming, who, err);
  if (pair.naming.mismatch) err << who << "warning: " << *pair.naming.mismatch << '\n';
  if (pair.error_code != 0 || pair.errors > 0) {
    err << who << "the descriptions do not compile (" << counted_noun(std::max(pair.errors, 1), "error")
        << "); correct them, or compile them anyway and name the compiled files\n";
    return nullptr;
  }
  return pair.model;
}

std::optional<DescribedScenario> compile_described(const std::vector<std::string>& paths, const std::string& who,
                                                   std::ostream& err) {
  auto model = compile_described_model(paths, who, err);
  if (!model) return std::nullopt;
  DescribedScenario d;
  MemoryFiles written;
  write_compiled_files(*model, written);
  // The files are shown by their names on disk, which are UTF-8.
  for (auto& [name, bytes] : written.files) d.files.files.emplace(cp1252_to_utf8(name), std::move(bytes));
  const std::string route = cp1252_to_utf8(model->RouteName), train = cp1252_to_utf8(model->TrainCode);
  d.where.directory = "(compiled in memory from " + paths[0] + " and " + paths[1] + ")";
  d.where.names = {profile_file_name(route), header_file_name(route, train), track_file_name(route, train)};
  d.model = std::move(model);
  return d;
}

}  // namespace sb

#include "cli/description_pair.h"

#include "cli/whole_file.h"

namespace sb {

TakenPair take_description_pair(const std::string& line_path, const std::string& service_path,
                                const std::optional<std::string>& route, const std::optional<std::string>& train) {
  TakenPair taken;
  const auto line_text = read_whole_file(line_path);
  const auto service_text = read_whole_file(service_path);
  if (!line_text || !service_text) {
    taken.refusal = (line_text ? service_path : line_path) + " cannot be read";
    return taken;
  }
  if (auto refusal = pair_refusal(line_path, *line_text, service_path, *service_text)) {
    taken.refusal = std::move(*refusal);
    return taken;
  }
  taken.naming = name_scenario(line_path, service_path, route, train);
  return taken;
}

void print_naming_notes(const ScenarioNaming& naming, const std::string& prefix, std::ostream& err) {
  for (const std::string& note : naming.notes) err << prefix << "note: " << note << '\n';
}

}  // namespace sb

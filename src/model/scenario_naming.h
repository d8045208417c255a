// How a scenario's route and train identifiers follow from the names of its
// two description files, and which file is which kind. Every command, the
// language server and the live page name a scenario by this one rule:
//   ROUTE_linea.txt      the line description of ROUTE
//   ROUTE_TRAIN-.txt     the service description of TRAIN on ROUTE
// --route and --train override; a file that does not follow the rule leaves
// its identifier to the embedded scenario's, and the author is told so.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

inline constexpr const char* kEmbeddedRoute = "ORSEA_MONTELBA";
inline constexpr const char* kEmbeddedTrain = "RX17";

enum class DescriptionKind { Line, Service, Unknown };

// By the file name alone (the folders before it are ignored).
DescriptionKind kind_by_name(std::string_view file_name);
// By the sections and entries the text holds.
DescriptionKind kind_by_content(std::string_view text);
// By the file name, else by the text.
DescriptionKind description_kind(std::string_view file_name, std::string_view text);

// The route and train identifiers a file name carries (empty when it carries
// none): ROUTE_linea.txt, ROUTE_TRAIN-.txt.
struct ScenarioNames {
  std::string route;
  std::string train;
};
ScenarioNames scenario_names(std::string_view file_name, DescriptionKind kind);

// The identifiers a pair of descriptions compiles under, and what the author
// should know about how they were chosen (UTF-8 sentences without a prefix).
struct ScenarioNaming {
  std::string route;
  std::string train;
  // Which identifier was taken from the embedded scenario, and why.
  std::vector<std::string> notes;
  // The two file names carry different routes.
  std::optional<std::string> mismatch;
};
// `with_options`: the command takes --route and --train, and the notes say so.
ScenarioNaming name_scenario(std::string_view line_path, std::string_view service_path,
                             const std::optional<std::string>& route, const std::optional<std::string>& train,
                             bool with_options = true);

// Why the two files cannot be the line and the service description of one
// scenario in this order (one file given twice, swapped, both of one kind);
// nothing when they can. `same_file` says both paths name one file; the
// texts may be the files' beginnings only. Said in words an author reads.
std::optional<std::string> pair_refusal(std::string_view line_path, std::string_view line_text,
                                        std::string_view service_path, std::string_view service_text, bool same_file);

}  // namespace sb

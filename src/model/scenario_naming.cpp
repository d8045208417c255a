#include "model/scenario_naming.h"

#include <array>
#include <utility>

namespace sb {

namespace {

constexpr std::string_view kLineTail = "_linea.txt";
constexpr std::string_view kServiceTail = "-.txt";

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string_view base_name(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Texts only one kind of description holds; the service's first, as a
// service description may name a station "curve".
constexpr std::array<std::string_view, 4> kServiceMarks = {"[stazioni]", "[vel_limite]", "[aderenze]", "[segnali]"};
constexpr std::array<std::string_view, 5> kLineMarks = {"[curve]", "[pendenze]", "[montagne]", "[indicazioni]",
                                                        "lunghezza percorso"};

std::optional<std::string_view> first_mark(std::string_view text, DescriptionKind kind) {
  if (kind == DescriptionKind::Service) {
    for (std::string_view s : kServiceMarks)
      if (text.find(s) != std::string_view::npos) return s;
  } else {
    for (std::string_view s : kLineMarks)
      if (text.find(s) != std::string_view::npos) return s;
  }
  return std::nullopt;
}

std::string kind_words(DescriptionKind kind) {
  return kind == DescriptionKind::Line ? "a line description" : "a service description";
}

// "its name ends in "_linea.txt"" or "it holds "[stazioni]"": what makes a
// file look like its kind.
std::string kind_reason(std::string_view path, std::string_view text, DescriptionKind kind) {
  if (kind_by_name(path) == kind) {
    return std::string("its name ends in \"") + std::string(kind == DescriptionKind::Line ? kLineTail : kServiceTail) +
           "\"";
  }
  return "it holds \"" + std::string(first_mark(text, kind).value_or("")) + "\"";
}

constexpr const char* kOrder =
    "give the line description (ROUTE_linea.txt) first, then the service description (ROUTE_TRAIN-.txt)";

}  // namespace

DescriptionKind kind_by_name(std::string_view file_name) {
  const std::string_view name = base_name(file_name);
  if (ends_with(name, kLineTail)) return DescriptionKind::Line;
  if (ends_with(name, kServiceTail)) return DescriptionKind::Service;
  return DescriptionKind::Unknown;
}

DescriptionKind kind_by_content(std::string_view text) {
  if (first_mark(text, DescriptionKind::Service)) return DescriptionKind::Service;
  if (first_mark(text, DescriptionKind::Line)) return DescriptionKind::Line;
  return DescriptionKind::Unknown;
}

DescriptionKind description_kind(std::string_view file_name, std::string_view text) {
  const DescriptionKind by_name = kind_by_name(file_name);
  return by_name != DescriptionKind::Unknown ? by_name : kind_by_content(text);
}

ScenarioNames scenario_names(std::string_view file_name, DescriptionKind kind) {
  const std::string_view name = base_name(file_name);
  ScenarioNames n;
  if (kind == DescriptionKind::Line && ends_with(name, kLineTail)) {
    n.route = std::string(name.substr(0, name.size() - kLineTail.size()));
  } else if (kind == DescriptionKind::Service && ends_with(name, kServiceTail)) {
    const std::string_view stem = name.substr(0, name.size() - kServiceTail.size());
    const auto us = stem.rfind('_');
    if (us != std::string_view::npos && us > 0) {
      n.route = std::string(stem.substr(0, us));
      n.train = std::string(stem.substr(us + 1));
    }
  }
  return n;
}

ScenarioNaming name_scenario(std::string_view line_path, std::string_view service_path,
                             const std::optional<std::string>& route, const std::optional<std::string>& train,
                             bool with_options) {
  const auto or_option = [&](const char* option) {
    return with_options ? std::string("; give ") + option + " to name it" : std::string("; rename the file to name it");
  };
  const ScenarioNames from_line = scenario_names(line_path, DescriptionKind::Line);
  const ScenarioNames from_service = scenario_names(service_path, DescriptionKind::Service);
  const std::string line_name(base_name(line_path)), service_name(base_name(service_path));
  ScenarioNaming n;
  if (route) {
    n.route = *route;
  } else if (!from_service.route.empty()) {
    n.route = from_service.route;
    // The compiled files are the service's: its route names them.
    if (!from_line.route.empty() && from_line.route != from_service.route) {
      n.mismatch = line_name + " is the line description of route " + from_line.route + " but " + service_name +
                   " runs on route " + from_service.route + "; the compiled files are named for " + from_service.route +
                   (with_options ? " (rename one of the files, or give --route)" : " (rename one of the files)");
    }
  } else if (!from_line.route.empty()) {
    n.route = from_line.route;
  } else {
    n.route = kEmbeddedRoute;
    n.notes.push_back("the route is named " + n.route + ", as in the embedded scenario: neither " + line_name +
                      " (ROUTE_linea.txt) nor " + service_name + " (ROUTE_TRAIN-.txt) follows the naming rule" +
                      or_option("--route"));
  }
  if (train) {
    n.train = *train;
  } else if (!from_service.train.empty()) {
    n.train = from_service.train;
  } else {
    n.train = kEmbeddedTrain;
    n.notes.push_back("the train is named " + n.train + ", as in the embedded scenario: " + service_name +
                      " does not follow the naming rule ROUTE_TRAIN-.txt" + or_option("--train"));
  }
  return n;
}

std::optional<std::string> pair_refusal(std::string_view line_path, std::string_view line_text,
                                        std::string_view service_path, std::string_view service_text, bool same_file) {
  const std::string line(line_path), service(service_path);
  if (line_path == service_path) return line + " is given twice: " + kOrder;
  if (same_file) return line + " and " + service + " are the same file: " + kOrder;
  const DescriptionKind first = description_kind(line_path, line_text);
  const DescriptionKind second = description_kind(service_path, service_text);
  using K = DescriptionKind;
  if (first == K::Service && second == K::Line) {
    return "the two files look swapped: " + line + " looks like a service description (" +
           kind_reason(line_path, line_text, K::Service) + ") and " + service + " like a line description (" +
           kind_reason(service_path, service_text, K::Line) + "); " + kOrder;
  }
  if (first == K::Service || second == K::Line) {
    const K both = first == K::Service ? K::Service : K::Line;
    const std::string& path = first == K::Service ? line : service;
    const std::string_view text = first == K::Service ? line_text : service_text;
    const std::string given = first == K::Service ? "the line description" : "the service description";
    std::string said =
        path + ", given as " + given + ", looks like " + kind_words(both) + " (" + kind_reason(path, text, both) + ")";
    if (first == second)
      said = "both files look like " + std::string(both == K::Line ? "line" : "service") + " descriptions; " + said;
    return said + ": " + kOrder;
  }
  return std::nullopt;
}

}  // namespace sb

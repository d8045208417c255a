#include "cli/description_pair.h"

#include <filesystem>

#include "model/file_door.h"
#include "platform/directory_files.h"
#include "platform/utf8_paths.h"

namespace sb {

namespace {

// The kind of a description shows in its first sections; a file of hundreds
// of megabytes is not read whole to tell it.
constexpr std::size_t kHead = 1 << 20;

std::optional<std::string> head_of(const std::string& path) {
  try {
    const auto source = open_input_path(path);
    std::string head(kHead, '\0');
    std::size_t got = 0, n = 0;
    while (got < head.size() && (n = source->read(head.data() + got, head.size() - got)) > 0) got += n;
    head.resize(got);
    return head;
  } catch (const FileError&) {
    return std::nullopt;
  }
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(utf8_path(a), utf8_path(b), ec);
}

}  // namespace

TakenPair take_description_pair(const std::string& line_path, const std::string& service_path,
                                const std::optional<std::string>& route, const std::optional<std::string>& train,
                                bool with_options) {
  TakenPair taken;
  const auto line_head = head_of(line_path);
  const auto service_head = head_of(service_path);
  if (!line_head || !service_head) {
    taken.refusal = (line_head ? service_path : line_path) + " cannot be read";
    return taken;
  }
  if (auto refusal =
          pair_refusal(line_path, *line_head, service_path, *service_head, same_file(line_path, service_path))) {
    taken.refusal = std::move(*refusal);
    return taken;
  }
  taken.naming = name_scenario(line_path, service_path, route, train, with_options);
  return taken;
}

void print_naming_notes(const ScenarioNaming& naming, const std::string& prefix, std::ostream& err) {
  for (const std::string& note : naming.notes) err << prefix << "note: " << note << '\n';
}

}  // namespace sb

#include "cli/author_inputs.h"

#include "cli/whole_file.h"
#include "documents/cp1252.h"
#include "model/memory_files.h"
#include "platform/directory_files.h"
#include "platform/file_system.h"

namespace sb {

AuthorInputs::AuthorInputs(std::string line_name, std::string line_path, std::string service_name,
                           std::string service_path)
    : line_name_(std::move(line_name)),
      line_path_(std::move(line_path)),
      service_name_(std::move(service_name)),
      service_path_(std::move(service_path)) {}

std::string AuthorInputs::path_of(const std::string& name) const {
  if (name == line_name_) return line_path_;
  if (name == service_name_) return service_path_;
  return name;
}

bool AuthorInputs::exists(const std::string& name) {
  if (name != line_name_ && name != service_name_) return false;
  const PathKind kind = target_kind(path_of(name));
  return kind != PathKind::missing && kind != PathKind::directory;
}

std::unique_ptr<InputSource> AuthorInputs::open_input(const std::string& name) {
  if (name != line_name_ && name != service_name_) throw FileError(name, "no such file");
  if (const auto it = converted_.find(name); it != converted_.end()) return std::make_unique<StringSource>(it->second);
  return open_input_path(path_of(name));
}

std::optional<std::string> AuthorInputs::convert_from_utf8() {
  for (const std::string* name : {&line_name_, &service_name_}) {
    const std::string path = path_of(*name);
    const auto text = read_whole_file(path);
    if (!text) return path + ": error: cannot be read";
    Cp1252Conversion c = utf8_text_to_cp1252(*text);
    if (!c.problem.empty()) {
      return path + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": error: " + c.problem;
    }
    converted_[*name] = std::move(c.bytes);
  }
  return std::nullopt;
}

void AuthorInputs::replace(const std::string& name, const std::function<void(OutputSink&)>& fill) {
  (void)fill;
  throw FileError(path_of(name), "the author's input files are never written");
}

}  // namespace sb

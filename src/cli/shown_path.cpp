#include "cli/shown_path.h"

namespace sb {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// "out//" is "out", "/" stays "/" and "C:\" stays "C:\".
std::string trimmed(const std::string& directory) {
  std::string d = directory;
  while (d.size() > 1 && is_separator(d.back())) d.pop_back();
  if (d.size() == 2 && d[1] == ':' && directory.size() > 2) d += directory[2];
  return d;
}

}  // namespace

std::string shown_directory(const std::string& directory) {
  const std::string d = trimmed(directory);
  return d.empty() || d == "." ? "the current directory" : d;
}

std::string shown_file(const std::string& directory, char separator, const std::string& name) {
  const std::string d = trimmed(directory);
  if (d.empty()) return name;
  return is_separator(d.back()) ? d + name : d + separator + name;
}

}  // namespace sb

// Paths as the messages show them: a directory named with a trailing
// separator ("out/") is joined to a file name without doubling it.
#pragma once

#include <string>

namespace sb {

// The directory as given, without the separators it ends in (a root stays
// a root); "." is said in words.
std::string shown_directory(const std::string& directory);

// `name` in `directory`, one separator between.
std::string shown_file(const std::string& directory, char separator, const std::string& name);

}  // namespace sb

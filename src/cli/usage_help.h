// What the command line says when it is not understood, in sentences: a
// misspelt command or option gets the nearest one, a range is said in
// words, an empty identifier is refused.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// A number from `low` to `high`, said as "0 to 86400 s" when refused.
CLI::Validator within(double low, double high, const std::string& unit = "");

// An identifier that names files may not be empty.
CLI::Validator not_empty();

// Prints the parse error for an author and gives the exit status: help and
// version as CLI11 prints them, an argument not understood with the nearest
// command or option of the command line's command.
int report_parse_error(CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& args,
                       std::ostream& err);

}  // namespace sb

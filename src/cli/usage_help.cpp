#include "cli/usage_help.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "cli/exit_status.h"
#include "model/nearest_word.h"

namespace sb {

namespace {

// "86400", "0.5": a bound as a person writes it.
std::string number_text(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!sub->get_name().empty()) names.push_back(sub->get_name());
  }
  return names;
}

std::vector<std::string> option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* o : command.get_options()) {
    if (o->get_group().empty()) continue;  // hidden options are not offered
    for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
    for (const std::string& n : o->get_snames()) names.push_back("-" + n);
  }
  return names;
}

// The command named on the line, or nothing (the program itself).
const CLI::App* named_command(const CLI::App& app, const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.empty() || a[0] == '-') continue;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->get_name() == a) return sub;
    }
    return nullptr;
  }
  return nullptr;
}

std::string did_you_mean(const std::string& nearest) {
  return nearest.empty() ? std::string() : "; did you mean '" + nearest + "'?";
}

// The arguments the command did not take, said one by one: a misspelt option
// first (what follows it is most often its value).
void report_extras(const CLI::App& app, const std::vector<std::string>& args, std::ostream& err) {
  const CLI::App* command = named_command(app, args);
  if (command == nullptr) {
    for (const std::string& a : args) {
      if (a.empty() || a[0] == '-') continue;
      err << "scenario-builder: '" << a << "' is not a command" << did_you_mean(nearest_word(a, command_names(app)))
          << " (scenario-builder --help lists them)\n";
      return;
    }
  }
  const std::string who = command ? "scenario-builder " + command->get_name() : "scenario-builder";
  const std::vector<std::string> known = command ? option_names(*command) : option_names(app);
  for (const std::string& a : args) {
    if (a.size() < 2 || a[0] != '-' || std::isdigit(static_cast<unsigned char>(a[1]))) continue;
    const std::string name = a.substr(0, a.find('='));
    if (std::find(known.begin(), known.end(), name) != known.end()) continue;
    err << who << ": there is no option '" << name << "'" << did_you_mean(nearest_word(name, known)) << " (" << who
        << " --help lists them)\n";
    return;
  }
  err << who << ": more was given than the command takes (" << who << " --help shows what it takes)\n";
}

}  // namespace

CLI::Validator within(double low, double high, const std::string& unit) {
  const std::string range = number_text(low) + " to " + number_text(high) + (unit.empty() ? "" : " " + unit);
  return CLI::Validator(
      [low, high, range](std::string& input) {
        double v = 0;
        if (!CLI::detail::lexical_cast(input, v) || !std::isfinite(v)) return "'" + input + "' is not a number";
        if (v < low || v > high) return input + " is out of range: give " + range;
        return std::string();
      },
      range);
}

CLI::Validator not_empty() {
  return CLI::Validator(
      [](std::string& input) {
        return input.empty() ? std::string("an empty name cannot name the files; give one, or leave the option out")
                             : std::string();
      },
      "");
}

int report_parse_error(CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& args,
                       std::ostream& err) {
  if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e) == 0 ? kExitOk : kExitFailure;
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    report_extras(app, args, err);
    return kExitFailure;
  }
  const CLI::App* command = named_command(app, args);
  const std::string who = command ? "scenario-builder " + command->get_name() : "scenario-builder";
  err << who << ": " << e.what() << " (" << who << " --help shows what it takes)\n";
  return kExitFailure;
}

}  // namespace sb

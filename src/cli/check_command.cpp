/*
 * Finds scenarios under the named paths, checks each one in memory on a pool of threads, and
 * prints every finding in one of five report formats. find_scenarios gathers description pairs,
 * compiled headers and orphan service descriptions into sorted sets. run_check turns the pairs and
 * headers into jobs; worker threads draw job indices from one shared atomic counter, and each
 * writes only its own slot of a pre-sized result vector. check_pair compiles the two descriptions
 * with compile_pair_in_memory, check_compiled reads the compiled files, and both drive the route
 * with the train and turn station verdicts into diagnostics. After the join, orphans are added,
 * the results are sorted by path and one writer prints them; the exit status follows
 * CheckedScenario::fails.
 */
#include "cli/check_command.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "cli/compiled_location.h"
#include "cli/compiled_route.h"
#include "cli/exit_status.h"
#include "cli/pair_in_memory.h"
#include "cli/whole_file.h"
#include "documents/cp1252.h"
#include "platform/utf8_paths.h"
#include "railway/drive_report.h"
#include "railway/route_profile.h"
#include "railway/running_time.h"

#ifndef SB_VERSION
// Used for builds that define no SB_VERSION; it is the version written into the SARIF report's
// tool driver.
#define SB_VERSION "0"
#endif

namespace sb {

namespace fs = std::filesystem;

namespace {

// A tail longer than s gives false instead of an out-of-range compare. Example:
// ends_with("A_linea.txt", "_linea.txt") is true, ends_with(".txt", "_linea.txt") is false.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A file that cannot be read gives an empty text, so station_line finds no line and the
// diagnostics go out naming only the file.
std::string read_text(const std::string& path) { return read_whole_file(path).value_or(std::string()); }

// Only Windows turns backslashes into slashes; elsewhere a backslash is a byte of the file name
// and is kept.
std::string forward_slashes(std::string s) {
#ifdef _WIN32
  std::replace(s.begin(), s.end(), '\\', '/');
#endif
  return s;
}

// Lowercases ASCII only, whatever the locale; bytes above 0x7F, such as Windows-1252 letters, pass
// unchanged.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The verdicts of a drive as diagnostics: below the bound an error, below
// the estimate a warning; the places the train cannot keep the limit as notes.
void timetable_diagnostics(const DriveResult& r, const std::string& file, const std::string* service_text, bool notes,
                           std::vector<CheckDiagnostic>& out) {
  // A station without a timetable time has nothing to be judged against and gets no diagnostic.
  for (const StationResult& s : r.stations) {
    if (!s.timetable_s) continue;
    CheckDiagnostic d;
    d.file = file;
    d.line = service_text ? station_line(*service_text, s.number) : 0;
    // When no line was found the column stays 0 too, and where_text then prints the file alone.
    d.column = d.line > 0 ? station_time_column(*service_text, d.line) : 0;
    // Station names come from the model in Windows-1252 and are converted because every report's
    // messages are UTF-8.
    const std::string who =
        "station " + std::to_string(s.number) + " (" + cp1252_to_utf8(s.name) + "): time " + clock_text(*s.timetable_s);
    switch (s.verdict) {
      case Verdict::Impossible:
        d.severity = "error";
        d.rule = "timetable-impossible";
        // Impossible is measured against the bound and NotAchievable against the estimate; each
        // message names the time it was compared with.
        d.message = who + " is earlier than " + clock_text(*s.bound_s) +
                    ", the earliest a train running at the limit everywhere can be there";
        break;
      case Verdict::NotAchievable:
        d.severity = "warning";
        d.rule = "timetable-not-achievable";
        d.message = who + " is earlier than " + clock_text(*s.estimate_s) + ", the earliest this train can be there";
        break;
      case Verdict::Unreachable:
        d.severity = "error";
        d.rule = "timetable-not-reached";
        d.message = who + " cannot be kept: the train does not get there";
        break;
      // Any other verdict means the time can be kept; continue skips the push_back, so no
      // diagnostic is made for it.
      default: continue;
    }
    out.push_back(std::move(d));
  }
  for (const Problem& p : r.problems) {
    // Without notes the problems are dropped; break leaves the loop at once instead of testing
    // every problem.
    if (!notes) break;
    CheckDiagnostic d;
    d.file = file;
    d.severity = "note";
    // Only SharpDrop has a rule of its own; every other kind of problem is reported as
    // running-limit-not-kept.
    d.rule = p.kind == Problem::Kind::SharpDrop ? "running-limit-drop" : "running-limit-not-kept";
    d.message = problem_text(p);
    out.push_back(std::move(d));
  }
}

// The printer's texts begin with their severity ("error 15: ...",
// "warning: ..."); the severity and the error's number have fields of their
// own, so the message starts after them.
void split_severity(const std::string& text, CheckDiagnostic& d) {
  // Only the first ": " splits, so a message that itself holds ": " stays whole.
  const auto colon = text.find(": ");
  const std::string head = colon == std::string::npos ? std::string() : text.substr(0, colon);
  // A plain "warning: x" or "error: x" keeps code 0 and only loses its head.
  if (head == "warning" || head == "error") {
    d.message = text.substr(colon + 2);
  } else if (head.rfind("error ", 0) == 0 && head.size() > 6 &&
             head.find_first_not_of("0123456789", 6) == std::string::npos && head.size() < 16) {
    // Example: "error 15: bad value" gives head "error 15", digits only from index 6, so code 15
    // and message "bad value". Keeping the head under 16 bytes leaves at most nine digits, so stoi
    // stays within int.
    d.code = std::stoi(head.substr(6));
    d.message = text.substr(colon + 2);
  } else {
    // A head of any other form, or text with no ": " at all, becomes the message unchanged.
    d.message = text;
  }
}

// Turns the readers' diagnostics into CheckDiagnostics, then drives the timetable only when the
// model came out whole and error-free.
CheckedScenario check_pair(const FoundScenarios::Pair& pair, const TrainModel& train, bool notes) {
  CheckedScenario c;
  c.path = pair.service;
  c.kind = "descriptions";
  const PairInMemory compiled = compile_pair_in_memory(pair.line, pair.service);
  for (const ReportedDiagnostic& r : compiled.diagnostics) {
    CheckDiagnostic d;
    // A diagnostic without a file of its own is placed on the line description.
    d.file = r.where.file.empty() ? pair.line : r.where.file;
    d.line = r.where.line;
    d.column = r.where.column;
    // Errors get the rule "reading-error-N" when split_severity found a number (for example
    // reading-error-15), else "reading-error"; every warning shares "reading-warning".
    d.severity = r.is_error ? "error" : "warning";
    split_severity(r.text, d);
    d.rule =
        r.is_error ? (d.code != 0 ? "reading-error-" + std::to_string(d.code) : "reading-error") : "reading-warning";
    c.diagnostics.push_back(std::move(d));
  }
  // Without a model, the failure text (Windows-1252) becomes one more error and the route is not
  // driven.
  if (!compiled.model) {
    c.diagnostics.push_back({pair.line, 0, 0, "error", "reading-failure", cp1252_to_utf8(compiled.failure)});
    return c;
  }
  // A model the readers left half-filled would give verdicts on a route
  // that is not the author's.
  if (compiled.error_code != 0) {
    c.diagnostics.push_back(
        {pair.service, 0, 0, "note", "timetable-not-checked",
         "the timetable is not checked: the descriptions compile with error " + std::to_string(compiled.error_code)});
    return c;
  }
  // Verdicts need no speed curve, so it is not kept.
  DriveOptions options;
  options.keep_curve = false;
  // The service description is read again from disk only to map station numbers to lines and
  // columns.
  const std::string text = read_text(pair.service);
  timetable_diagnostics(drive(route_profile(*compiled.model), train, options), pair.service, &text, notes,
                        c.diagnostics);
  return c;
}

// Every failure, whether thrown or found in the files, becomes a "compiled-files" error of this
// scenario; nothing here throws out of the function.
CheckedScenario check_compiled(const std::string& header, const TrainModel& train, bool notes) {
  CheckedScenario c;
  c.path = header;
  c.kind = "compiled";
  try {
    const auto located = locate_all({header});
    // A header that locates to none or to several scenarios is thrown as a LocationError and
    // caught below like any other failure.
    if (located.size() != 1) throw LocationError("names no single scenario");
    const CompiledRoute compiled = read_compiled_route(located[0]);
    for (const Finding& f : compiled.decoded.findings) {
      // Findings name a file relative to the located directory; joining them gives the path shown
      // in the reports.
      const std::string file = path_utf8(utf8_path(located[0].directory) / utf8_path(f.file));
      c.diagnostics.push_back(
          {file, 0, 0, "error", "compiled-files", "byte " + std::to_string(f.offset) + ": " + f.message});
    }
    if (!compiled.route) {
      // When findings were already reported they account for the missing route; only an
      // unexplained absence gets "the track file is missing".
      if (compiled.decoded.findings.empty()) {
        c.diagnostics.push_back({header, 0, 0, "error", "compiled-files", "the track file is missing"});
      }
      return c;
    }
    DriveOptions options;
    options.keep_curve = false;
    timetable_diagnostics(drive(*compiled.route, train, options), header, nullptr, notes, c.diagnostics);
  } catch (const std::exception& e) {
    c.diagnostics.push_back({header, 0, 0, "error", "compiled-files", e.what()});
  }
  return c;
}

// --- formats ---------------------------------------------------------------

std::string where_text(const CheckDiagnostic& d) {
  std::string s = d.file;
  if (d.line > 0) s += ":" + std::to_string(d.line) + ":" + std::to_string(d.column > 0 ? d.column : 1);
  return s;
}

// "path:line:col: error 15: message", as compile prints it.
std::string diagnostic_line(const CheckDiagnostic& d) {
  // Code 0 leaves out the number: "a.txt:3:5: warning: message" beside "a.txt:3:5: error 15:
  // message".
  return where_text(d) + ": " + d.severity + (d.code != 0 ? " " + std::to_string(d.code) : "") + ": " + d.message;
}

// Plural by appending "s": counted(1, "error") is "1 error", counted(0, "error") is "0 errors".
std::string counted(std::size_t n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Counts scenarios, not diagnostics, that fail under the given werror setting.
std::size_t failing(const std::vector<CheckedScenario>& all, bool werror) {
  return static_cast<std::size_t>(
      std::count_if(all.begin(), all.end(), [werror](const CheckedScenario& c) { return c.fails(werror); }));
}

// Every diagnostic line first, then one summary such as "checked 2 scenarios: 1 error, 0 warnings;
// 1 fails".
void write_text(const std::vector<CheckedScenario>& all, bool werror, std::ostream& out) {
  int errors = 0, warnings = 0;
  for (const CheckedScenario& c : all) {
    for (const CheckDiagnostic& d : c.diagnostics) out << diagnostic_line(d) << '\n';
    errors += c.errors();
    warnings += c.warnings();
  }
  out << "checked " << counted(all.size(), "scenario") << ": " << counted(static_cast<std::size_t>(errors), "error")
      << ", " << counted(static_cast<std::size_t>(warnings), "warning");
  // The warnings are still counted as warnings; the remark only says they made scenarios fail.
  if (werror && warnings > 0) out << " (treated as errors)";
  const std::size_t fails = failing(all, werror);
  // "fails" for one scenario, "fail" for more; nothing is added when none fails.
  if (fails > 0) out << "; " << fails << (fails == 1 ? " fails" : " fail");
  out << '\n';
}

nlohmann::json diagnostic_json(const CheckDiagnostic& d) {
  nlohmann::json j = {{"file", d.file},         {"line", d.line}, {"column", d.column},
                      {"severity", d.severity}, {"rule", d.rule}, {"message", d.message}};
  // The code field appears only for a numbered error, as in the text format.
  if (d.code != 0) j["code"] = d.code;
  return j;
}

// One object: a "scenarios" array with each scenario's counts, fails flag and diagnostics, then
// the totals over all of them.
void write_json(const std::vector<CheckedScenario>& all, bool werror, std::ostream& out) {
  nlohmann::json j = nlohmann::json::object();
  nlohmann::json scenarios = nlohmann::json::array();
  int errors = 0, warnings = 0;
  for (const CheckedScenario& c : all) {
    nlohmann::json diagnostics = nlohmann::json::array();
    for (const CheckDiagnostic& d : c.diagnostics) diagnostics.push_back(diagnostic_json(d));
    scenarios.push_back({{"path", c.path},
                         {"kind", c.kind},
                         {"errors", c.errors()},
                         {"warnings", c.warnings()},
                         {"fails", c.fails(werror)},
                         {"diagnostics", diagnostics}});
    errors += c.errors();
    warnings += c.warnings();
  }
  j["scenarios"] = scenarios;
  j["errors"] = errors;
  j["warnings"] = warnings;
  j["failing"] = failing(all, werror);
  // Indented by two; the replace handler writes U+FFFD for invalid UTF-8 instead of throwing,
  // since paths and messages are not guaranteed to be valid UTF-8.
  out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// A path as a relative URI reference: forward slashes, every byte outside
// the unreserved set and "/" percent-encoded.
std::string uri_of(const std::string& path) {
  std::string p = forward_slashes(path);
  // A leading "./" is dropped so the URI is relative to where check ran. Example: "./a b.txt"
  // becomes "a%20b.txt".
  if (p.rfind("./", 0) == 0) p = p.substr(2);
  std::string out;
  // Each byte is tested, not each character, so a multi-byte UTF-8 letter becomes several %XX
  // escapes.
  for (unsigned char c : p) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // Two uppercase hex digits per byte; buf holds "%XX" and its terminator.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

void write_sarif(const std::vector<CheckedScenario>& all, std::ostream& out) {
  using nlohmann::json;
  // The set lists each rule once, and in sorted order, in the driver's rules.
  std::set<std::string> rule_ids;
  json results = json::array();
  for (const CheckedScenario& c : all) {
    for (const CheckDiagnostic& d : c.diagnostics) {
      rule_ids.insert(d.rule);
      json physical = {{"artifactLocation", {{"uri", uri_of(d.file)}}}};
      // A region only when a line is known; a missing column becomes 1, as in the text format.
      if (d.line > 0) physical["region"] = {{"startLine", d.line}, {"startColumn", d.column > 0 ? d.column : 1}};
      results.push_back({{"ruleId", d.rule},
                         {"level", d.severity},
                         {"message", {{"text", d.message}}},
                         {"locations", json::array({{{"physicalLocation", physical}}})}});
    }
  }
  json rules = json::array();
  for (const std::string& id : rule_ids) rules.push_back({{"id", id}});
  json run = {{"tool", {{"driver", {{"name", "scenario-builder"}, {"version", SB_VERSION}, {"rules", rules}}}}},
              {"results", results}};
  json sarif = {
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"}, {"version", "2.1.0"}, {"runs", json::array({run})}};
  out << sarif.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

// GitHub workflow commands: data escapes %, CR and LF; properties also ":" and ",".
std::string gh_escape(const std::string& s, bool property) {
  std::string out;
  for (char c : s) {
    if (c == '%')
      out += "%25";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else if (property && c == ':')
      out += "%3A";
    else if (property && c == ',')
      out += "%2C";
    else
      out += c;
  }
  return out;
}

void write_github(const std::vector<CheckedScenario>& all, std::ostream& out) {
  for (const CheckedScenario& c : all) {
    for (const CheckDiagnostic& d : c.diagnostics) {
      // Notes, and any severity other than error or warning, become "notice".
      const char* command = d.severity == "error" ? "error" : d.severity == "warning" ? "warning" : "notice";
      out << "::" << command << " file=" << gh_escape(forward_slashes(d.file), true);
      // A position only when a line is known; the column falls back to 1.
      if (d.line > 0) out << ",line=" << d.line << ",col=" << (d.column > 0 ? d.column : 1);
      // File and title are properties and so also escape ":" and ","; the message is data and
      // keeps them.
      out << ",title=" << gh_escape(d.rule, true) << "::" << gh_escape(d.message, false) << '\n';
    }
  }
}

std::string xml_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line ends are not allowed in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          // A space keeps the message's length and its word breaks.
          out += ' ';
        } else {
          out += c;
        }
    }
  }
  return out;
}

void write_junit(const std::vector<CheckedScenario>& all, bool werror, std::ostream& out) {
  // The failures count follows the same fails rule as the exit status; errors is always 0 because
  // every problem, a thrown one included, is a diagnostic and counts under failures.
  const std::size_t failures = failing(all, werror);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites tests=\"" << all.size() << "\" failures=\"" << failures << "\">\n"
      << "  <testsuite name=\"scenario-builder check\" tests=\"" << all.size() << "\" failures=\"" << failures
      << "\" errors=\"0\">\n";
  for (const CheckedScenario& c : all) {
    // The kind goes into classname and the path into name, so descriptions and compiled scenarios
    // group apart.
    out << "    <testcase classname=\"" << xml_escape(c.kind) << "\" name=\"" << xml_escape(c.path) << "\"";
    std::string details;
    for (const CheckDiagnostic& d : c.diagnostics) details += diagnostic_line(d) + "\n";
    // A failing scenario lists all its diagnostics in its failure; one that passes with warnings
    // or notes lists them in system-out; one with none is a self-closing testcase.
    if (c.fails(werror)) {
      out << ">\n      <failure message=\"" << counted(static_cast<std::size_t>(c.errors()), "error") << ", "
          << counted(static_cast<std::size_t>(c.warnings()), "warning") << "\">" << xml_escape(details)
          << "</failure>\n    </testcase>\n";
    } else if (!details.empty()) {
      out << ">\n      <system-out>" << xml_escape(details) << "</system-out>\n    </testcase>\n";
    } else {
      out << "/>\n";
    }
  }
  out << "  </testsuite>\n</testsuites>\n";
}

}  // namespace

// Only severity "error" counts; notes count toward neither errors nor warnings.
int CheckedScenario::errors() const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [](const CheckDiagnostic& d) { return d.severity == "error"; }));
}

// Example: one warning and no error fails only when warnings_are_errors is set.
bool CheckedScenario::fails(bool warnings_are_errors) const {
  return errors() > 0 || (warnings_are_errors && warnings() > 0);
}

int CheckedScenario::warnings() const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [](const CheckDiagnostic& d) { return d.severity == "warning"; }));
}

// Lines are counted from 1 at each '\n'; no entry counts until a line containing "[generale]" is
// met, and that line itself never counts.
int station_line(const std::string& text, int n) {
  int line = 1, seen = 0;
  bool general = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string l = lower(text.substr(start, end - start));
    // The keyword is the lowercased text before the first comma; it counts when it holds
    // "stazione" and no '-', so "Stazione,..." counts and "stazione-x,..." does not.
    const std::string keyword = l.substr(0, l.find(','));
    if (!general) {
      general = l.find("[generale]") != std::string::npos;
    } else if (keyword.find("stazione") != std::string::npos && keyword.find('-') == std::string::npos) {
      // Returns at the n-th match; an n of 0 or below never matches and the loop ends with 0.
      if (++seen == n) return line;
    }
    start = end + 1;
    ++line;
  }
  return 0;
}

// Steps past line - 1 newlines to reach the line's start; a line beyond the end of the text gives
// column 1.
int station_time_column(const std::string& text, int line) {
  std::size_t start = 0;
  for (int n = 1; n < line && start != std::string::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return 1;
  // The line ends at CR or LF, so the CR of a CRLF file is not part of it.
  const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
  // The hours follow the keyword and 13 values: 14 commas in.
  std::size_t at = start;
  // A line with fewer than 14 commas before its end has no time value and gets column 1.
  for (int commas = 0; commas < 14; ++commas) {
    at = text.find(',', at);
    if (at == std::string::npos || at >= end) return 1;
    ++at;
  }
  while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
  // A 1-based byte column. Example: the 14th comma at byte 30 of the line with one space after it
  // gives at = 31, then 32, so column 33.
  return static_cast<int>(at - start) + 1;
}

namespace {

// A file named on the command line: the scenario it belongs to goes into
// the sets as if its directory were searched for it alone. False for a file
// of no scenario.
bool add_scenario_file(const fs::path& file, std::set<std::string>& lines, std::set<std::string>& services,
                       std::set<std::string>& headers) {
  const std::string name = path_utf8(file.filename());
  const fs::path dir = file.parent_path();
  // Files beside it whose names begin with `prefix` and end with `tail`.
  const auto beside = [&dir](const std::string& prefix, const std::string& tail, std::set<std::string>& into) {
    std::error_code ec;
    // A file in the current directory has an empty parent path, so "." is listed instead.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), stop; !ec && it != stop; it.increment(ec)) {
      const std::string other = path_utf8(it->path().filename());
      if (other.size() > prefix.size() + tail.size() && other.rfind(prefix, 0) == 0 && ends_with(other, tail) &&
          !ends_with(other, "_linea" + tail)) {
        into.insert(path_utf8(dir / utf8_path(other)));
      }
    }
  };
  if (ends_with(name, "_linea.txt")) {
    lines.insert(path_utf8(file));
    // "_linea.txt" is 10 bytes, so cutting 9 keeps the underscore: "A_linea.txt" gives prefix
    // "A_", and every "A_...-.txt" beside it becomes a service.
    beside(name.substr(0, name.size() - 9), "-.txt", services);
  } else if (ends_with(name, "-.txt")) {
    services.insert(path_utf8(file));
    const auto us = name.rfind('_');
    // Example: "A_B-.txt" looks for "A_linea.txt" in the same directory; it is added only when the
    // underscore is not the first byte and the file exists as a regular file.
    const fs::path line = dir / utf8_path(name.substr(0, us == std::string::npos ? 0 : us) + "_linea.txt");
    std::error_code ec;
    if (us != std::string::npos && us > 0 && fs::is_regular_file(line, ec)) lines.insert(path_utf8(line));
  } else if (ends_with(name, ".sim")) {
    headers.insert(path_utf8(file));
  } else if (ends_with(name, "_linea.dat")) {
    beside(name.substr(0, name.size() - 9), ".sim", headers);
  } else if (ends_with(name, ".dat")) {
    // Any other .dat names the header of its own stem, "A_B.dat" giving "A_B.sim", without
    // checking that it exists.
    headers.insert(path_utf8(dir / utf8_path(name.substr(0, name.size() - 4) + ".sim")));
  } else {
    return false;
  }
  return true;
}

}  // namespace

FoundScenarios find_scenarios(const std::vector<std::string>& directories) {
  FoundScenarios found;
  std::set<std::string> lines, services, headers;
  for (const std::string& dir : directories) {
    std::error_code ec;
    // Only services and headers count as found: a path holding nothing but line descriptions is
    // reported as empty.
    const std::size_t before = services.size() + headers.size();
    if (fs::is_regular_file(utf8_path(dir), ec)) {
      if (!add_scenario_file(utf8_path(dir), lines, services, headers)) {
        found.unreadable.push_back(dir);
      } else if (services.size() + headers.size() == before) {
        found.empty.push_back(dir);
      }
      continue;
    }
    if (!fs::is_directory(utf8_path(dir), ec)) {
      found.unreadable.push_back(dir);
      continue;
    }
    // Subdirectories that deny access are skipped; any other error opening the root makes the path
    // unreadable.
    fs::recursive_directory_iterator it(utf8_path(dir), fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      found.unreadable.push_back(dir);
      continue;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // An error in the middle of the walk keeps what was found so far, names the directory
      // unreadable and stops walking it.
      if (ec) {
        found.unreadable.push_back(dir);
        break;
      }
      std::error_code fe;
      if (!it->is_regular_file(fe)) continue;
      const std::string path = path_utf8(it->path());
      const std::string name = path_utf8(it->path().filename());
      // Unlike a named file, the walk takes only descriptions and headers; .dat files are not
      // looked at.
      if (ends_with(name, "_linea.txt"))
        lines.insert(path);
      else if (ends_with(name, "-.txt"))
        services.insert(path);
      else if (ends_with(name, ".sim"))
        headers.insert(path);
    }
    if (services.size() + headers.size() == before) found.empty.push_back(dir);
  }
  for (const std::string& service : services) {
    const fs::path p = utf8_path(service);
    const std::string file_name = path_utf8(p.filename());
    // Cuts the 5 bytes of "-.txt".
    const std::string stem = file_name.substr(0, file_name.size() - 5);
    // ROUTE_TRAIN: the route is everything before the last underscore.
    const auto us = stem.rfind('_');
    // Example: "ORSEA_MONTELBA_RX17-.txt" gives "ORSEA_MONTELBA_linea.txt" in the same directory;
    // a stem with no underscore, or one only at its start, has no route.
    const std::string line = us == std::string::npos || us == 0
                                 ? ""
                                 : path_utf8(p.parent_path() / utf8_path(stem.substr(0, us) + "_linea.txt"));
    // The line path is looked up as a string, so it matches only when spelled the way the search
    // recorded it.
    if (!line.empty() && lines.count(line)) {
      found.pairs.push_back({line, service});
    } else {
      // An orphan carries its own error and becomes a scenario of its own once the checks are
      // done.
      found.orphans.push_back({service, 0, 0, "error", "scenario-incomplete",
                               "no line description " + (line.empty() ? std::string("ROUTE_linea.txt") : line) +
                                   " beside this service description"});
    }
  }
  // Taken from the sorted set, so headers come in path order and without duplicates.
  found.compiled.assign(headers.begin(), headers.end());
  return found;
}

int run_check(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  // Checked here too, not only by the command line, so every caller of run_check gets the refusal.
  static const char* const kFormats[] = {"text", "json", "sarif", "github", "junit"};
  if (std::find(std::begin(kFormats), std::end(kFormats), options.format) == std::end(kFormats)) {
    err << "scenario-builder check: unknown format '" << options.format << "' (text, json, sarif, github or junit)\n";
    return kExitFailure;
  }
  // Without a train file the default-constructed model is used.
  TrainModel train;
  if (!options.train_file.empty()) {
    try {
      const auto text = read_whole_file(options.train_file);
      if (!text) throw TrainFileError("cannot be read");
      train = parse_train_file(*text);
      // Unknown members are only warned about on err; the check goes on.
      for (const std::string& w : unknown_train_members(*text))
        err << "scenario-builder check: " << options.train_file << ": warning: " << w << '\n';
    } catch (const TrainFileError& e) {
      // A train file that cannot be read or parsed stops the run before any scenario is looked at.
      err << "scenario-builder check: " << options.train_file << ": " << e.what() << '\n';
      return kExitFailure;
    }
  }
  const FoundScenarios found = find_scenarios(options.directories);
  for (const std::string& dir : found.unreadable) {
    std::error_code ec;
    // An existing regular file lands in unreadable only when it belongs to no scenario, hence the
    // two messages.
    err << "scenario-builder check: " << dir
        << (fs::is_regular_file(utf8_path(dir), ec) ? ": is no description and no compiled file of a scenario\n"
                                                    : ": cannot be read\n");
  }
  for (const std::string& dir : found.empty) {
    err << "scenario-builder check: " << dir
        << ": holds no scenario (a line description ROUTE_linea.txt with a service description ROUTE_TRAIN-.txt "
           "beside it, or compiled files ROUTE_TRAIN.sim and .dat)\n";
  }

  // The jobs, in order of path; each result lands in its own slot.
  struct Job {
    std::string sort_key;
    const FoundScenarios::Pair* pair = nullptr;
    const std::string* header = nullptr;
  };
  std::vector<Job> jobs;
  // The jobs point into found, which stays unchanged and alive until every thread is joined.
  for (const auto& p : found.pairs) jobs.push_back({p.service, &p, nullptr});
  for (const auto& h : found.compiled) jobs.push_back({h, nullptr, &h});
  // Sorted by path so the threads take scenarios roughly in report order; the report itself is
  // sorted again below.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.sort_key < b.sort_key; });
  // Pre-sized, so each worker writes only results[i] for an index it alone drew and no lock is
  // needed.
  std::vector<CheckedScenario> results(jobs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // next++ gives each index to exactly one thread; a thread stops once it draws an index past
    // the end.
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      try {
        results[i] = jobs[i].pair ? check_pair(*jobs[i].pair, train, options.notes)
                                  : check_compiled(*jobs[i].header, train, options.notes);
      } catch (const std::exception& e) {
        results[i].path = jobs[i].sort_key;
        results[i].diagnostics.push_back({jobs[i].sort_key, 0, 0, "error", "check-failure", e.what()});
      }
    }
  };
  // hardware_concurrency may report 0, hence the floor of 1.
  unsigned n = options.jobs > 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // No more threads than jobs, and at least one even with none. Example: --jobs 8 with 3 scenarios
  // gives 3.
  n = static_cast<unsigned>(std::min<std::size_t>(n, std::max<std::size_t>(jobs.size(), 1)));
  std::vector<std::thread> threads;
  // Starts n - 1 threads; the calling thread is the n-th worker.
  for (unsigned k = 1; k < n; ++k) threads.emplace_back(work);
  work();
  // All threads are joined before results is read or grown.
  for (std::thread& t : threads) t.join();
  // Orphans are appended only after the join, so results never grows while workers write into it.
  for (const CheckDiagnostic& o : found.orphans) {
    CheckedScenario c;
    c.path = o.file;
    c.kind = "descriptions";
    c.diagnostics.push_back(o);
    results.push_back(std::move(c));
  }
  // Sorted again by path so orphans fall into place among the checked scenarios; stable keeps
  // equal paths in job order.
  std::stable_sort(results.begin(), results.end(),
                   [](const CheckedScenario& a, const CheckedScenario& b) { return a.path < b.path; });

  if (options.format == "json")
    write_json(results, options.warnings_are_errors, out);
  else if (options.format == "sarif")
    write_sarif(results, out);
  else if (options.format == "github")
    write_github(results, out);
  else if (options.format == "junit")
    write_junit(results, options.warnings_are_errors, out);
  else if (!results.empty() || (found.unreadable.empty() && found.empty.empty()))
    // Nothing checked because nothing was found: the refusal above is the
    // whole answer, not "checked 0 scenarios".
    write_text(results, options.warnings_are_errors, out);

  // A path that was unreadable or held no scenario fails the run, even when every scenario found
  // passes.
  if (!found.unreadable.empty() || !found.empty.empty()) return kExitFailure;
  // Otherwise any failing scenario gives kExitRecordedError, and none gives kExitOk.
  return failing(results, options.warnings_are_errors) > 0 ? kExitRecordedError : kExitOk;
}

}  // namespace sb

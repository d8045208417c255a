// The mistakes an author makes most, each applied to the embedded scenario's
// descriptions, and what `compile`, the language server and `check` say of
// it: the same line and column, the same message, and compile's exit status
// with and without --Werror. A mistake the readers take in their stride is
// listed too, with nothing said.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../lsp/lsp_session.h"
#include "cli/check_command.h"
#include "cli/compile_command.h"
#include "cli/exit_status.h"
#include "documents/cp1252.h"
#include "documents/scenario_documents.h"
#include "model/file_names.h"
#include "model/memory_files.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempDir;
using testing::write_file;

const std::string kLineName = "ORSEA_MONTELBA_linea.txt";
const std::string kServiceName = "ORSEA_MONTELBA_RX17-.txt";

struct Documents {
  std::string line, service, notes;
};

const Documents& embedded() {
  static const Documents d = [] {
    ScenarioModel m;
    m.RouteName = "ORSEA_MONTELBA";
    m.TrainCode = "RX17";
    MemoryFiles docs;
    write_scenario_documents(m, docs);
    return Documents{docs.files.at(kLineName), docs.files.at(kServiceName),
                     docs.files.at(notes_name(m.RouteName, m.TrainCode))};
  }();
  return d;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The 1-based line on which `needle` starts in `text`.
int line_of(const std::string& text, const std::string& needle) {
  const auto at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  int line = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

enum class In { Line, Service };

struct Mistake {
  const char* what;
  In in;                                         // the description it is made in
  std::function<std::string(std::string)> make;  // the description with the mistake
  // Where it is reported: the line where `at` starts in the changed
  // description (1 when empty), and the column. No `said`: nothing is said.
  const char* at;
  int column;
  const char* said;  // a fragment of the message
  bool error;        // a recorded error (else a warning)
  // compile's exit status, without and with --Werror, when not 1 for an
  // error and 0 (1 with --Werror) for a warning.
  int status = -1;
  int werror_status = -1;
};

std::function<std::string(std::string)> replace(std::string from, std::string to) {
  return [from, to](std::string text) { return replaced(std::move(text), from, to); };
}

std::function<std::string(std::string)> whole(std::string text) {
  return [text](const std::string&) { return text; };
}

// The name of station 1 of the embedded service, with an accent saved as UTF-8.
const std::string kUtf8Name = "Citt\xC3\xA0";

const std::vector<Mistake>& mistakes() {
  static const std::vector<Mistake> all = {
      // Section headers.
      {"a header without its opening bracket", In::Line, replace("[curve]", "curve]"), "curve]", 1,
       "so the general section runs on to '[pendenze]' on line 32: the 21 lines in between are not read; did you "
       "mean '[curve]'?",
       false},
      {"a header without its closing bracket", In::Line, replace("[curve]", "[Curve"), "[Curve", 1,
       "'[Curve' is not a section header", false},
      {"a header's word alone", In::Line, replace("[curve]", "curve"), "curve\r", 1, "did you mean '[curve]'?", false},
      {"a misspelt header", In::Line, replace("[pendenze]", "[pendense]"), "[pendense]", 1,
       "'[pendense]' is no section header of the line description; did you mean '[pendenze]'?", false},
      {"a header of the service description in the line description", In::Line,
       replace("[fine]",
               "[stazioni]\r\nstazione,   95000,  2,  700,  1, 1, 0,  2,1,0,  2,1,1,    0,  15, 9, 0, X\r\n"
               "[fine]"),
       "[stazioni]", 1,
       "'[stazioni]' is a header of the service description: the 1 line under it is not read in the line "
       "description; move them to the service description",
       false},
      {"a header of the line description in the service description", In::Service,
       replace("[segnali]", "[curve]\r\ncurvas6,  750,  250\r\n[segnali]"), "[curve]", 1,
       "'[curve]' is a header of the line description: the 1 line under it is not read in the service description",
       false},
      {"'[generale]' misspelt in the service description", In::Service, replace("[generale]", "[generale"), "[generale",
       1, "so nothing of the service description is read", false},
      {"'[generale]' misspelt in the line description", In::Line, replace("[generale]", "[general]"), "[general]", 1,
       "error 102: no [generale] section before the end of the line description ('[general]' is not written "
       "'[generale]')",
       true, kExitFailure, kExitFailure},
      // Files that are no descriptions.
      {"the driver's notes given as the service description", In::Service,
       [](const std::string&) { return embedded().notes; }, "", 1,
       "nothing the reader knows was found: the file has no '[generale]' line", false},
      {"an empty service description", In::Service, whole(""), "", 1, "the service description is empty", false},
      {"the driver's notes given as the line description", In::Line,
       [](const std::string&) { return embedded().notes; }, "", 1,
       "error 102: no [generale] section before the end of the line description (no line of the file is "
       "'[generale]'; is it a line description?)",
       true, kExitFailure, kExitFailure},
      {"an empty line description", In::Line, whole(""), "", 1, "(the file is empty)", true, kExitFailure,
       kExitFailure},
      {"the line description given as the service description", In::Service,
       [](const std::string&) { return embedded().line; }, "[generale]", 1,
       "nothing the reader knows was found after '[generale]'", false},
      // Commas.
      {"a missing comma after a keyword", In::Line, replace("pendenza,  1250,   7", "pendenza  1250,   7"),
       "pendenza  1250", 1,
       "this line has fewer values than its entry needs, so one was taken from line 35: not a number: 'pendenza'",
       true},
      {"a missing comma after a service keyword", In::Service, replace("velocita,    2000,", "velocita    2000,"),
       "velocita    2000", 1, "is a comma missing after the keyword or between two values?", true},
      {"a missing value at the end of the file", In::Line,
       replace("(Galleria)(Montelba)\r\n[fine]\r\n", "(Galleria)(Montelba)\r\npendenza,  89000\r\n"),
       "pendenza,  89000", 1, "this line has fewer values than its entry needs, and the file ends before the rest",
       true},
      // Encodings.
      {"a name saved as UTF-8", In::Service, replace("ORSEA\r\n", kUtf8Name + "\r\n"), "Citt\xC3\xA0", 77,
       "this line was saved as UTF-8: 'Citt\xE0' reads as 'Citt\xC3\xA0'; save the file as Windows-1252 (cp1252), or "
       "compile with --encoding utf-8",
       false},
      {"a byte-order mark", In::Service, [](const std::string& s) { return "\xEF\xBB\xBF" + s; }, "", 1,
       "the file begins with the mark of a file saved as UTF-8", false},
      // Comments.
      {"a comment that holds a keyword", In::Line,
       replace("curvas1,  1000,  1000", "; curva pericolosa\r\ncurvas1,  1000,  1000"), "; curva", 1,
       "this comment holds the word 'curva', so it is read as an entry", false, kExitRecordedError, kExitRecordedError},
      // Order and times.
      {"a station out of order", In::Service,
       [](std::string s) {
         const std::string second = "stazione,    4500,";
         const auto from = s.find(second);
         const auto to = s.find("stazione,    9050,");
         const std::string line = s.substr(from, to - from);
         s.erase(from, line.size());
         return replaced(s, "stazione,   11950,", line + "stazione,   11950,");
       },
       "stazione,    4500,", 14, "error 22", true},
      {"a time like 7:5", In::Service, replace("14,13, 0, ORSEA", "7:5, 0, ORSEA"), "7:5", 0,
       "error 25: the description could not be read (not a number: '7:5'; write hours, minutes and seconds as "
       "numbers of their own, separated by commas: '7, 5')",
       true},
      {"a misspelt keyword", In::Line, replace("pendenza,  4500", "pendnza,  4500"), "pendnza", 1,
       "'pendnza' is no keyword and is passed over; did you mean 'pendenza'?", false},
      // Taken in the readers' stride: nothing is lost, nothing is said.
      {"a header with blanks inside its brackets", In::Line, replace("[curve]", "[ curve ]"), "", 0, nullptr, false},
      {"a stray tab", In::Line, replace("pendenza,  1250,   7", "pendenza,\t1250,   7"), "", 0, nullptr, false},
      {"no end marker", In::Line, replace("[fine]\r\n", ""), "", 0, nullptr, false},
      {"Windows and Unix line ends mixed", In::Service, replace("sabbia,    300\r\n", "sabbia,    300\n"), "", 0,
       nullptr, false},
      {"a name of 100 letters", In::Service, replace("ORSEA\r\n", std::string(100, 'O') + "\r\n"), "", 0, nullptr,
       false},
  };
  return all;
}

struct Pair {
  std::string line, service;
};

Pair with_mistake(const Mistake& m) {
  Pair p{embedded().line, embedded().service};
  std::string& changed = m.in == In::Line ? p.line : p.service;
  changed = m.make(changed);
  return p;
}

// The expected place: the line where `at` starts (column 0: where `at` starts in it).
std::pair<int, int> expected_place(const Mistake& m, const std::string& text) {
  if (m.at[0] == '\0') return {1, 1};
  const int line = line_of(text, m.at);
  if (m.column > 0) return {line, m.column};
  // The column of the first byte that differs from the embedded text on that line.
  const std::string& before = m.in == In::Line ? embedded().line : embedded().service;
  const auto start = text.rfind('\n', text.find(m.at));
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  std::size_t i = from;
  while (i < text.size() && i < before.size() && text[i] == before[i]) ++i;
  return {line, static_cast<int>(i - from) + 1};
}

class AuthorMistakes : public ::testing::TestWithParam<std::size_t> {};

struct Compiled {
  int status = 0;
  std::string messages;
};

Compiled compile(const TempDir& dir, bool werror) {
  const fs::path out = dir.path() / (werror ? "out_werror" : "out");
  fs::create_directories(out);
  CompileOptions o;
  o.line_path = (dir.path() / "pair" / kLineName).string();
  o.service_path = (dir.path() / "pair" / kServiceName).string();
  o.output_directory = out.string();
  o.warnings_are_errors = werror;
  std::ostringstream wrote, err;
  Compiled c;
  c.status = run_compile(o, wrote, err);
  c.messages = err.str();
  return c;
}

TEST_P(AuthorMistakes, CompileTheLanguageServerAndCheckSayTheSameAtTheMistake) {
  const Mistake& m = mistakes()[GetParam()];
  SCOPED_TRACE(m.what);
  const Pair pair = with_mistake(m);
  TempDir dir;
  fs::create_directories(dir.path() / "pair");
  write_file(dir.path() / "pair" / kLineName, pair.line);
  write_file(dir.path() / "pair" / kServiceName, pair.service);
  const std::string& text = m.in == In::Line ? pair.line : pair.service;
  const std::string file = (dir.path() / "pair" / (m.in == In::Line ? kLineName : kServiceName)).string();

  // compile, with and without --Werror.
  const Compiled plain = compile(dir, false);
  const Compiled strict = compile(dir, true);
  if (m.said == nullptr) {
    EXPECT_EQ(plain.status, kExitOk);
    EXPECT_EQ(strict.status, kExitOk);
    EXPECT_EQ(plain.messages, "");
    EXPECT_EQ(strict.messages, "");
    return;
  }
  const auto [line, column] = expected_place(m, text);
  const std::string said = cp1252_to_utf8(m.said);
  const std::string heading =
      file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + (m.error ? "error" : "warning: ");
  EXPECT_NE(plain.messages.find(heading), std::string::npos) << heading << "\n" << plain.messages;
  const auto at = plain.messages.find(heading);
  const auto end = plain.messages.find('\n', at);
  EXPECT_NE(plain.messages.substr(at, end - at).find(said), std::string::npos) << said << "\n" << plain.messages;
  EXPECT_EQ(plain.status, m.status >= 0 ? m.status : m.error ? kExitRecordedError : kExitOk) << plain.messages;
  EXPECT_EQ(strict.status, m.werror_status >= 0 ? m.werror_status : kExitRecordedError) << strict.messages;

  // The language server, on the texts as an editor opened as Windows-1252 sends them.
  Session s;
  s.start();
  const std::string line_uri = "file:///d/" + kLineName, service_uri = "file:///d/" + kServiceName;
  s.disk["/d/" + kLineName] = pair.line;
  s.disk["/d/" + kServiceName] = pair.service;
  s.notify("textDocument/didOpen",
           {{"textDocument", {{"uri", line_uri}, {"version", 1}, {"text", cp1252_to_utf8(pair.line)}}}});
  s.notify("textDocument/didOpen",
           {{"textDocument", {{"uri", service_uri}, {"version", 1}, {"text", cp1252_to_utf8(pair.service)}}}});
  const json found = s.diagnostics_of(m.in == In::Line ? line_uri : service_uri);
  bool shown = false;
  for (const json& d : found) {
    const std::string message = d.value("message", "");
    if (d["range"]["start"]["line"] == line - 1 && d["range"]["start"]["character"] == column - 1 &&
        d["severity"] == (m.error ? 1 : 2) && message.find(said) != std::string::npos) {
      shown = true;
    }
  }
  EXPECT_TRUE(shown) << found.dump(1);

  // check: errors fail it, warnings are shown.
  CheckOptions c;
  c.directories = {(dir.path() / "pair").string()};
  c.format = "json";
  c.jobs = 1;
  std::ostringstream out, err;
  const int status = run_check(c, out, err);
  const bool fails = m.error || (m.status > 0);
  EXPECT_EQ(status, fails ? kExitRecordedError : kExitOk) << out.str();
  bool reported = false;
  const json report = json::parse(out.str());
  for (const json& scenario : report["scenarios"]) {
    for (const json& d : scenario["diagnostics"]) {
      // check gives a recorded error's number apart from its message.
      const int code = d.value("code", 0);
      const std::string message = (code != 0 ? "error " + std::to_string(code) + ": " : "") + d.value("message", "");
      if (d.value("line", 0) == line && d.value("column", 0) == column &&
          d.value("severity", "") == (m.error ? "error" : "warning") && message.find(said) != std::string::npos) {
        reported = true;
      }
    }
  }
  EXPECT_TRUE(reported) << out.str();
}

std::string case_name(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (const char c : std::string(mistakes()[info.param].what)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, AuthorMistakes, ::testing::Range<std::size_t>(0, mistakes().size()), case_name);

}  // namespace
}  // namespace sb

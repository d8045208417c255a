#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/exit_status.h"
#include "documents/scenario_documents.h"
#include "model/memory_files.h"
#include "support/embedded_compile.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

const char* const kLine = "ORSEA_MONTELBA_linea.txt";
const char* const kService = "ORSEA_MONTELBA_RX17-.txt";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// A route pack: the embedded scenario as it is, with a reading error, with
// station 11 due before any train can be there, with it due before this
// train can be there, as compiled files, and a service description alone.
struct Pack {
  TempDir dir;
  Pack() {
    ScenarioModel m;
    m.RouteName = "ORSEA_MONTELBA";
    m.TrainCode = "RX17";
    MemoryFiles docs;
    write_scenario_documents(m, docs);
    const std::string line = docs.files.at(kLine);
    const std::string service = docs.files.at(kService);
    const auto put = [&](const std::string& sub, const std::string& l, const std::string& s) {
      fs::create_directories(dir.path() / sub);
      if (!l.empty()) write_file(dir.path() / sub / kLine, l);
      write_file(dir.path() / sub / kService, s);
    };
    put("good", line, service);
    put("faulty", replaced(line, "pendenza,  1250,   7", "pendenza,  99990,   7"), service);
    put("impossible", line, replaced(service, "14,43, 0", "14,20, 0"));
    put("tight", line, replaced(service, "14,43, 0", "14,37, 0"));
    put("lonely", "", service);
    const testing::EmbeddedCompile compiled = testing::compile_embedded_scenario();
    fs::create_directories(dir.path() / "compiled");
    for (const char* name : {"ORSEA_MONTELBA_linea.dat", "ORSEA_MONTELBA_RX17.sim", "ORSEA_MONTELBA_RX17.dat"}) {
      write_file(dir.path() / "compiled" / name, compiled.files.files.at(name));
    }
  }
  std::string path(const std::string& sub) const { return (dir.path() / sub).string(); }
};

struct CheckRun {
  int status;
  std::string out, err;
};

CheckRun check(const std::vector<std::string>& dirs, const std::string& format, unsigned jobs = 0, bool notes = false,
               bool werror = false) {
  CheckOptions o;
  o.notes = notes;
  o.warnings_are_errors = werror;
  o.directories = dirs;
  o.format = format;
  o.jobs = jobs;
  std::ostringstream out, err;
  const int status = run_check(o, out, err);
  return {status, out.str(), err.str()};
}

// The column of station 11's time on line 29 of the embedded service
// description.
int time_column() {
  ScenarioModel m;
  m.RouteName = "ORSEA_MONTELBA";
  m.TrainCode = "RX17";
  MemoryFiles docs;
  write_scenario_documents(m, docs);
  std::istringstream lines(docs.files.at(kService));
  std::string line;
  for (int n = 0; n < 29; ++n) std::getline(lines, line);
  const auto at = line.find("14,43");
  EXPECT_NE(at, std::string::npos) << line;
  return static_cast<int>(at) + 1;
}

TEST(Check, AGoodScenarioAndItsCompiledFilesPass) {
  const Pack pack;
  const CheckRun r = check({pack.path("good"), pack.path("compiled")}, "text");
  EXPECT_EQ(r.status, kExitOk) << r.out << r.err;
  EXPECT_NE(r.out.find("checked 2 scenarios: 0 errors, 0 warnings"), std::string::npos) << r.out;
}

TEST(Check, ReadingErrorsAndTimetablesThatCannotBeKeptAreNamedAtTheirLines) {
  const Pack pack;
  const CheckRun r = check({pack.path("")}, "text");
  EXPECT_EQ(r.status, kExitRecordedError);
  const std::string faulty = (fs::path(pack.path("faulty")) / kLine).string();
  const std::string impossible = (fs::path(pack.path("impossible")) / kService).string();
  const std::string tight = (fs::path(pack.path("tight")) / kService).string();
  // Line 34 holds the gradient; station 11 stands on line 29, its time at
  // the column of the hours.
  EXPECT_NE(r.out.find(faulty + ":34:12: error 15: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("error: error"), std::string::npos) << r.out;
  const int hours = time_column();
  EXPECT_NE(r.out.find(impossible + ":29:" + std::to_string(hours) +
                       ": error: station 11 (CERVARIA): time 14:20:00 is earlier than"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(tight + ":29:" + std::to_string(hours) +
                       ": warning: station 11 (CERVARIA): time 14:37:00 is earlier than"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("no line description"), std::string::npos) << r.out;
  // A scenario with reading errors gets no timetable verdicts.
  EXPECT_NE(
      r.out.find(faulty.substr(0, faulty.size() - 24) + "ORSEA_MONTELBA_RX17-.txt: note: the timetable is not checked"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("checked 6 scenarios"), std::string::npos) << r.out;
}

TEST(Check, TheReportIsTheSameWhateverTheNumberOfJobs) {
  const Pack pack;
  const CheckRun one = check({pack.path("")}, "json", 1);
  for (const unsigned jobs : {2u, 5u, 16u}) {
    const CheckRun many = check({pack.path("")}, "json", jobs);
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.status, one.status);
  }
}

TEST(Check, SarifValidatesAgainstTheSchema) {
  const Pack pack;
  // With the notes, every level SARIF knows is in the log.
  const CheckRun r = check({pack.path("")}, "sarif", 0, true);
  EXPECT_EQ(r.status, kExitRecordedError);
  const fs::path log = pack.dir.path() / "check.sarif";
  write_file(log, r.out);
  const fs::path data = fs::path(SB_WEB_DIR).parent_path() / "tests" / "data";
  // Debian's Python, where python3-jsonschema is installed.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const int valid = testing::run_command(python + " '" + (data / "validate_sarif.py").string() + "' '" +
                                         (data / "sarif-2.1.0-rtm.5.json").string() + "' '" + log.string() + "'");
  if (valid == 2) GTEST_SKIP() << "python3-jsonschema is not installed";
  EXPECT_EQ(valid, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("\"ruleId\": \"timetable-impossible\""), std::string::npos);
  EXPECT_NE(r.out.find("\"startLine\": 29"), std::string::npos);
  EXPECT_NE(r.out.find("\"level\": \"note\""), std::string::npos);
  EXPECT_NE(r.out.find("\"level\": \"warning\""), std::string::npos);
  // The level says the severity; the text does not say it again.
  EXPECT_EQ(r.out.find("\"text\": \"error"), std::string::npos);
  EXPECT_EQ(r.out.find("\"text\": \"warning"), std::string::npos);
}

TEST(Check, GithubAnnotationsCarryFileAndLine) {
  const Pack pack;
  const CheckRun r = check({pack.path("impossible"), pack.path("faulty")}, "github");
  EXPECT_EQ(r.status, kExitRecordedError);
  const std::string impossible = fs::path(pack.path("impossible") + "/" + kService).generic_string();
  EXPECT_NE(r.out.find("::error file=" + impossible + ",line=29,col=" + std::to_string(time_column()) +
                       ",title=timetable-impossible::station 11"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(",line=34,col=12,title=reading-error-15::"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("::error 15"), std::string::npos) << r.out;
  // Every line is one workflow command.
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);) {
    EXPECT_TRUE(
        std::regex_match(l, std::regex("::(error|warning|notice) file=[^,]+(,line=\\d+,col=\\d+)?,title=[^:]+::.+")))
        << l;
  }
}

TEST(Check, JunitHasOneCaseAScenarioAndFailsThoseWithErrors) {
  const Pack pack;
  const CheckRun r = check({pack.path("good"), pack.path("impossible")}, "junit");
  EXPECT_NE(r.out.find("<testsuite name=\"scenario-builder check\" tests=\"2\" failures=\"1\""), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("<failure message="), std::string::npos);
}

TEST(Check, AMissingDirectoryIsStatus2) {
  const Pack pack;
  const CheckRun r = check({pack.path("good"), pack.path("nowhere")}, "text");
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("nowhere: cannot be read"), std::string::npos) << r.err;
}

// A warning fails nothing unless warnings are errors; then the exit status,
// the summary and the JUnit report all say so.
TEST(Check, StatusSummaryAndJunitAgreeOnWarnings) {
  const Pack pack;
  struct Case {
    bool werror;
    int status;
    const char* summary;
    const char* junit;
  } cases[] = {
      {false, kExitOk, "checked 2 scenarios: 0 errors, 1 warning\n", "failures=\"0\""},
      {true, kExitRecordedError, "checked 2 scenarios: 0 errors, 1 warning (treated as errors); 1 fails\n",
       "failures=\"1\""},
  };
  for (const Case& c : cases) {
    const CheckRun text = check({pack.path("good"), pack.path("tight")}, "text", 0, false, c.werror);
    EXPECT_EQ(text.status, c.status) << text.out;
    EXPECT_NE(text.out.find(c.summary), std::string::npos) << text.out;
    const CheckRun junit = check({pack.path("good"), pack.path("tight")}, "junit", 0, false, c.werror);
    EXPECT_EQ(junit.status, c.status);
    EXPECT_NE(junit.out.find(std::string("<testsuites tests=\"2\" ") + c.junit), std::string::npos) << junit.out;
  }
  const CheckRun errors = check({pack.path("impossible")}, "text");
  EXPECT_EQ(errors.status, kExitRecordedError);
  EXPECT_NE(errors.out.find("checked 1 scenario: 1 error, 0 warnings; 1 fails\n"), std::string::npos) << errors.out;
}

// A directory without a scenario is an error, not a clean report of none; a
// file named stands for the scenario it belongs to.
TEST(Check, PathsNameTheScenariosTheyHold) {
  const Pack pack;
  fs::create_directories(pack.dir.path() / "nothing");
  write_file(pack.dir.path() / "nothing" / "readme.txt", "no scenario here\r\n");
  const CheckRun none = check({pack.path("nothing")}, "text");
  EXPECT_EQ(none.status, kExitFailure);
  EXPECT_NE(none.err.find("nothing: holds no scenario"), std::string::npos) << none.err;
  EXPECT_EQ(none.out.find("checked 0"), std::string::npos) << none.out;

  const std::string impossible = (fs::path(pack.path("impossible")) / kService).string();
  struct Case {
    std::string path;
    int status;
    std::string reported;  // a path the report names
  } cases[] = {
      {impossible, kExitRecordedError, impossible},
      {(fs::path(pack.path("good")) / kLine).string(), kExitOk, (fs::path(pack.path("good")) / kService).string()},
      {(fs::path(pack.path("compiled")) / "ORSEA_MONTELBA_RX17.dat").string(), kExitOk,
       (fs::path(pack.path("compiled")) / "ORSEA_MONTELBA_RX17.sim").string()},
      {(fs::path(pack.path("compiled")) / "ORSEA_MONTELBA_linea.dat").string(), kExitOk,
       (fs::path(pack.path("compiled")) / "ORSEA_MONTELBA_RX17.sim").string()},
  };
  for (const Case& c : cases) {
    const CheckRun r = check({c.path}, "json");
    EXPECT_EQ(r.status, c.status) << c.path << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("\"path\": \"" + c.reported + "\""), std::string::npos) << c.path << "\n" << r.out;
    EXPECT_NE(r.out.find("\"scenarios\": [\n    {"), std::string::npos);
  }
  const CheckRun other = check({(pack.dir.path() / "nothing" / "readme.txt").string()}, "text");
  EXPECT_EQ(other.status, kExitFailure);
  EXPECT_NE(other.err.find("readme.txt: is no description and no compiled file of a scenario"), std::string::npos)
      << other.err;
}

TEST(Check, StationLinesAreFoundAfterTheGeneralSectionOnly) {
  const std::string text =
      "stazione, 0\r\n[generale]\r\nnumero vetture, 3\r\n--- stazioni\r\nstazione, 0, 2\r\n"
      "Stazione, 500, 2\r\n";
  EXPECT_EQ(station_line(text, 1), 5);
  EXPECT_EQ(station_line(text, 2), 6);
  EXPECT_EQ(station_line(text, 3), 0);
}

}  // namespace
}  // namespace sb

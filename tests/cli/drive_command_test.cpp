/*
 * Runs the built program's `drive` command as a child process and checks its exit status, where 0
 * means the timetable can be kept, 1 that it cannot and 2 that the input was refused, together
 * with its text, JSON and CSV output. Each test builds its own Embedded scenario: a start-up run
 * into a temporary directory, then an export of the descriptions that run deleted, so both the
 * compiled files and the two description files are there to drive. The last test compiles a long
 * route of its own and checks that driving its compiled files and driving its descriptions give
 * equal JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The embedded scenario exported and compiled into a fresh directory.
struct Embedded {
  TempDir dir;
  // EXPECT_EQ only records a failure, so a failed run or export lets the test go on against a
  // directory that may lack files.
  Embedded() {
    // The start-up run deletes the descriptions it reads: export them after it.
    EXPECT_EQ(testing::run_command(std::string("'") + SB_PROGRAM + "' run '" + dir.str() + "' > /dev/null 2>&1"), 0);
    EXPECT_EQ(testing::run_command(std::string("'") + SB_PROGRAM + "' export '" + dir.str() + "' > /dev/null"), 0);
  }
  std::string line() const { return (dir.path() / "ORSEA_MONTELBA_linea.txt").string(); }
  std::string service() const { return (dir.path() / "ORSEA_MONTELBA_RX17-.txt").string(); }
};

// Paths in args must already be quoted by the caller; stdout and stderr both go to out, which each
// call overwrites, and the tests compare the returned value as the command's exit status.
int drive(const std::string& args, const fs::path& out) {
  return testing::run_command(std::string("'") + SB_PROGRAM + "' drive " + args + " > '" + out.string() + "' 2>&1");
}

TEST(DriveCommand, ExitStatusSaysWhetherTheTimetableCanBeKept) {
  Embedded e;
  const fs::path out = e.dir.path() / "out.txt";
  EXPECT_EQ(drive("'" + e.dir.str() + "'", out), 0) << testing::read_file(out);
  EXPECT_NE(testing::read_file(out).find("  11  CERVARIA"), std::string::npos) << testing::read_file(out);
  // Station 11 due at 14:20: no train gets there before 14:35.
  std::string service = testing::read_file(e.service());
  // The first '14,43, 0' in the service is taken as station 11's timetabled 14:43, which the CSV
  // test shows for CERVARIA.
  service.replace(service.find("14,43, 0"), 8, "14,20, 0");
  testing::write_file(e.service(), service);
  // Driven from the two edited descriptions, since the compiled files in the directory still hold
  // 14:43.
  EXPECT_EQ(drive("'" + e.line() + "' '" + e.service() + "'", out), 1);
  EXPECT_NE(testing::read_file(out).find("impossible"), std::string::npos) << testing::read_file(out);
  EXPECT_EQ(drive("'" + (e.dir.path() / "nothing").string() + "'", out), 2);
  testing::write_file(e.dir.path() / "train.json", "{\"max_speed_kmh\": -1}");
  // A negative top speed in the train file is refused with exit status 2 and the key named.
  EXPECT_EQ(drive("'" + e.dir.str() + "' --train '" + (e.dir.path() / "train.json").string() + "'", out), 2);
  EXPECT_NE(testing::read_file(out).find("'max_speed_kmh'"), std::string::npos) << testing::read_file(out);
}

TEST(DriveCommand, BadInputIsRefusedWithItsReasonBeforeAnyRun) {
  Embedded e;
  const fs::path broken = e.dir.path() / "broken";
  fs::create_directory(broken);
  std::string service = testing::read_file(e.service());
  service.replace(service.find("velocita,    2000,   150"), 23, "velocita,    2000,   1x0");
  testing::write_file(broken / "ORSEA_MONTELBA_RX17-.txt", service);
  fs::copy_file(e.line(), broken / "ORSEA_MONTELBA_linea.txt");
  // 1e400 lies beyond the range of a double, so the key is refused as too large rather than read.
  testing::write_file(e.dir.path() / "huge.json", "{\"max_speed_kmh\": 1e400}");
  const std::string compiled = "'" + e.dir.str() + "'";
  struct Case {
    std::string args;
    std::vector<std::string> said;
  };
  // Every case must exit 2 with each listed text in its output and no 'estimate', the word a run's
  // report carries, so the refusal comes before any run.
  const Case cases[] = {
      {compiled + " --train '" + (e.dir.path() / "huge.json").string() + "'",
       {"'max_speed_kmh' holds a number too large"}},
      {compiled + " --dwell nan", {"--dwell must be a number of seconds from 0 to 86400 (a day)"}},
      {compiled + " --dwell -5", {"--dwell"}},
      {compiled + " --dwell 1e9", {"--dwell"}},
      {compiled + " --stop 11 --stop 15",
       {"--stop 15: the scenario has no station 15; its stations are numbered 1 .. 14"}},
      {compiled + " --stop 0", {"no station 0"}},
      // An error cuts the description short: its diagnostics, and no run.
      {"'" + (broken / "ORSEA_MONTELBA_linea.txt").string() + "' '" + (broken / "ORSEA_MONTELBA_RX17-.txt").string() +
           "'",
       {"ORSEA_MONTELBA_RX17-.txt:", ": error 25: ", "1x0", "the descriptions do not compile (1 error)"}},
  };
  const fs::path out = e.dir.path() / "out.txt";
  for (const Case& c : cases) {
    EXPECT_EQ(drive(c.args, out), 2) << c.args;
    const std::string said = testing::read_file(out);
    for (const std::string& s : c.said) EXPECT_NE(said.find(s), std::string::npos) << c.args << "\n" << said;
    EXPECT_EQ(said.find("estimate"), std::string::npos) << c.args << "\n" << said;
  }
}

// The train file's dwell of 120 s shows at index 10, station 11, and the first station's estimate
// is 14*3600 + 12*60 = 51120 s, that is 14:12:00; every curve column has one value per x sample,
// the last at metre 89800.
TEST(DriveCommand, JsonCarriesStationsPlacesAndCurves) {
  Embedded e;
  const fs::path out = e.dir.path() / "out.json";
  testing::write_file(e.dir.path() / "train.json", "{\"name\": \"léger\", \"cars\": 4, \"dwell_s\": 120}");
  ASSERT_EQ(drive("'" + e.dir.str() + "' --json --train '" + (e.dir.path() / "train.json").string() + "'", out), 0);
  const auto j = nlohmann::json::parse(testing::read_file(out));
  EXPECT_EQ(j["train"]["name"], "léger");  // the file's UTF-8 as it is
  EXPECT_EQ(j["train"]["cars"], 4);
  EXPECT_EQ(j["stations"].size(), 14u);
  EXPECT_EQ(j["stations"][10]["dwell_s"], 120);
  EXPECT_EQ(j["stations"][0]["estimate_s"], 14 * 3600 + 12 * 60);
  const auto& curve = j["curve"];
  ASSERT_GT(curve["x"].size(), 1000u);
  for (const char* column : {"limit_kmh", "braking_kmh", "speed_kmh", "time_s"}) {
    EXPECT_EQ(curve[column].size(), curve["x"].size()) << column;
  }
  EXPECT_EQ(curve["x"].back(), 89800);
}

// Fifteen line feeds are the header row plus one CRLF-ended row for each of the 14 stations;
// stations 5 and 11 are marked as stops with the 30 s dwell given.
TEST(DriveCommand, CsvHasOneRowAStationAndStopsCanBeGiven) {
  Embedded e;
  const fs::path out = e.dir.path() / "out.csv";
  ASSERT_EQ(drive("'" + e.dir.str() + "' --csv --stop 5 --stop 11 --dwell 30", out), 0);
  const std::string csv = testing::read_file(out);
  EXPECT_EQ(csv.rfind("number,name,position,stop,dwell_s,timetable,bound,estimate,slack_s,verdict\r\n", 0), 0u);
  EXPECT_NE(csv.find("\r\n5,\"FONTEBRUNA\",18350,1,30,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n11,\"CERVARIA\",62600,1,30,14:43:00,"), std::string::npos) << csv;
  std::size_t rows = 0;
  for (char c : csv) rows += c == '\n';
  EXPECT_EQ(rows, 15u);
}

TEST(DriveCommand, ALongRoutesCurvesReadFromTheProfileFileGiveTheSameRunAsTheDescriptions) {
  // 300 km: the profile file is walked in two halves, which meet at metre
  // 153500, inside the second curve.
  TempDir dir;
  const std::string line =
      "[generale]\r\nlunghezza percorso,    300000\r\nprogressiva chilometrica uno,    1000,    0,    0\r\n"
      "progressiva chilometrica due,    0,    0,    0\r\nprogressiva chilometrica tre,    0,    0,    0\r\n"
      "sfondo uno,    1\r\nsfondo due,    60000\r\nsfondo tre,    80000\r\n"
      "ripetizione segnali 9 codici,    1000,    0\r\n[curve]\r\ncurvas3,  1000,  500\r\n"
      "curvad6,  153000,  1000\r\ncurvas1,  290000,  2000\r\n[pendenze]\r\npendenza,   0,    0\r\n"
      "pendenza,  100000,   8\r\n[fine]\r\n";
  const std::string service =
      "[generale]\r\nnumero vetture,    10\r\npercentuale massa frenata,    120\r\norologio,    8  0  0\r\n"
      "aderenza,       0,    90\r\nvelocita,       0,    120\r\nvelocita,  152000,    80\r\n"
      "velocita,  156000,    120\r\n"
      "stazione,       0,  2,  900,  0, 1, 0,  1,1,0,  4,1,1,    1,  8, 1, 0, A\r\n"
      "stazione,  150000, 12,  500,  1, 0, 0,  1,1,0,  4,1,1,    0,   0, 0, 0, B\r\n"
      "stazione,  299000,  2,  700,  1, 1, 0,  2,1,0,  2,1,1,    0,  11, 0, 0, C\r\n[fine]\r\n";
  testing::write_file(dir.path() / "LONG_linea.txt", line);
  testing::write_file(dir.path() / "LONG_T-.txt", service);
  const std::string program = std::string("'") + SB_PROGRAM + "'";
  const std::string sources =
      "'" + (dir.path() / "LONG_linea.txt").string() + "' '" + (dir.path() / "LONG_T-.txt").string() + "'";
  // The same two descriptions are compiled once, then driven both from the output directory and as
  // text; stations and the sampled curve must match exactly.
  ASSERT_EQ(testing::run_command(program + " compile " + sources + " -o '" + (dir.path() / "out").string() +
                                 "' --route LONG --train T > /dev/null 2>&1"),
            0);
  const fs::path a = dir.path() / "a.json", b = dir.path() / "b.json";
  ASSERT_EQ(drive("'" + (dir.path() / "out").string() + "' --json", a), 0) << testing::read_file(a);
  ASSERT_EQ(drive(sources + " --json", b), 0) << testing::read_file(b);
  const auto from_files = nlohmann::json::parse(testing::read_file(a));
  const auto from_text = nlohmann::json::parse(testing::read_file(b));
  EXPECT_EQ(from_files["stations"], from_text["stations"]);
  EXPECT_EQ(from_files["curve"], from_text["curve"]);
}

}  // namespace
}  // namespace sb

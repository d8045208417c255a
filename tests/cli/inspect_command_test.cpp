// `inspect` and `plot` on the files of the start-up run, on corrupted copies
// of them, and on a hand-made 1,000 km route.
#include "cli/inspect_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/exit_status.h"
#include "cli/plot_command.h"
#include "compile/check_codes.h"
#include "compile/compiled_files.h"
#include "platform/directory_files.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::read_file;
using testing::run_command;
using testing::TempDir;
using testing::write_file;

// The three compiled files of the start-up run, named as it writes them: the per-metre x and y
// values, the 87 header records, and the track's 15-byte cell records, as the corruption cases
// below read them.
const char* const kProfile = "ORSEA_MONTELBA_linea.dat";
const char* const kHeader = "ORSEA_MONTELBA_RX17.sim";
const char* const kTrack = "ORSEA_MONTELBA_RX17.dat";

// The start-up run's compiled files, made once for every test here.
class EmbeddedScenario : public ::testing::Test {
 protected:
  // Runs once for the whole suite: it copies the program into a fresh directory and runs it there
  // with no arguments and with its output discarded, so that it writes its start-up files. The
  // exit status is stored rather than asserted, so each test's SetUp can stop with a message.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    fs::copy_file(SB_PROGRAM, dir_->path() / "scenario-builder");
    status_ = run_command("cd '" + dir_->str() + "' && ./scenario-builder >/dev/null 2>&1");
  }
  // Frees the directory made in SetUpTestSuite and clears the pointer, so no test of a later suite
  // can reach a deleted object.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Stops each test when the start-up run failed, so no test inspects a directory that lacks the
  // files.
  void SetUp() override { ASSERT_EQ(status_, 0) << "the start-up run failed"; }
  static fs::path files() { return dir_->path(); }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };
  // Calls run_inspect in the same process with string streams, so a test gets the exit status and
  // the stdout and stderr text without starting the program.
  static Result inspect(const std::vector<std::string>& paths, bool json) {
    std::ostringstream out, err;
    const int status = run_inspect(paths, json, out, err);
    return {status, out.str(), err.str()};
  }

  static TempDir* dir_;
  static int status_;
};
TempDir* EmbeddedScenario::dir_ = nullptr;
// Starts at -1, so SetUp fails if the suite setup never ran the command.
int EmbeddedScenario::status_ = -1;

TEST_F(EmbeddedScenario, TextShowsTheScenarioValuesStationsAndCheckCodes) {
  // Each fragment is searched for on its own, so the order of the sections in the text is not
  // checked.
  const Result r = inspect({files().string()}, false);
  ASSERT_EQ(r.status, kExitOk) << r.out << r.err;
  for (const char* expected :
       {"route length        89000 m", "check code          32786", "mark 5121, check code 2509", "stations (14)",
        "-450 ..     450", "14:13:00  ORSEA", "speed limit 150 km/h from 2000 m to 18350 m",
        "cell    57  at    2800 m  signal (1): first group \"4 1 0\"", "\nvalid\n"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
}

TEST_F(EmbeddedScenario, JsonParsesAndCarriesTheSameValues) {
  // Only the header file is named, yet the JSON must also carry the track's marks, the cells and
  // the plan, so the files beside the header are found and read too.
  const Result r = inspect({(files() / kHeader).string()}, true);
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_TRUE(doc["valid"].get<bool>());
  EXPECT_EQ(doc["values"]["route_length"], 89000);
  EXPECT_EQ(doc["values"]["check_code"], 32786);
  EXPECT_EQ(doc["values"]["mark"], 610);
  EXPECT_EQ(doc["track_marks"]["check_code"], 2509);
  EXPECT_EQ(doc["track_marks"]["mark"], 5121);
  ASSERT_EQ(doc["stations"].size(), 14u);
  EXPECT_EQ(doc["stations"][0]["area_start"], -450);
  EXPECT_EQ(doc["stations"][0]["area_end"], 450);
  EXPECT_EQ(doc["stations"][0]["time"], "14:13:00");
  int signals = 0;
  // Kind 1 is the kind counted as a signal, as the text output's "signal (1)" shows.
  for (const auto& c : doc["cells"]) signals += c["kind"] == 1 ? 1 : 0;
  EXPECT_EQ(signals, 38);
  EXPECT_EQ(doc["cell_count"], 1921);
  EXPECT_EQ(doc["plan"]["first_metre"], 0);
  EXPECT_EQ(doc["plan"]["last_metre"], 95998);
}

// Inspecting any one of the three files must print exactly the text printed for the whole
// directory.
TEST_F(EmbeddedScenario, AnyOfTheThreeFilesFindsTheOtherTwo) {
  const std::string whole = inspect({files().string()}, false).out;
  for (const char* name : {kProfile, kHeader, kTrack}) {
    const Result r = inspect({(files() / name).string()}, false);
    EXPECT_EQ(r.status, kExitOk) << name << r.err;
    EXPECT_EQ(r.out, whole) << name;
  }
  // The same scenario named three ways is inspected once.
  const Result all = inspect({(files() / kProfile).string(), (files() / kTrack).string(), files().string()}, false);
  EXPECT_EQ(all.out, whole);
}

// Two headers (RX17 and RX18) beside one track make the directory ambiguous. A path that is
// missing, or a file that is not a compiled file, also fails. Only the first two cases check the
// message.
TEST_F(EmbeddedScenario, PathsThatNameNoSingleScenarioAreRefused) {
  TempDir two;
  for (const char* name : {kHeader, kTrack}) fs::copy_file(files() / name, two.path() / name);
  fs::copy_file(files() / kHeader, two.path() / "ORSEA_MONTELBA_RX18.sim");
  Result r = inspect({two.str()}, false);
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("several scenarios"), std::string::npos) << r.err;
  r = inspect({(two.path() / "missing").string()}, false);
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
  write_file(two.path() / "notes.txt", "x");
  r = inspect({(two.path() / "notes.txt").string()}, false);
  EXPECT_EQ(r.status, kExitFailure);
}

// Start of header record k in the header file's bytes.
std::size_t record_start(const std::string& header, int k) {
  std::size_t at = 0;
  for (int i = 0; i < k; ++i) {
    // A header record is 34 fixed bytes plus a name, and the name's length is the little-endian
    // 16-bit value at bytes 14 and 15 of the record. For example, record 0 with a 6-byte name puts
    // record 1 at 40.
    const std::size_t n =
        static_cast<unsigned char>(header[at + 14]) | (static_cast<unsigned char>(header[at + 15]) << 8);
    at += 34 + n;
  }
  return at;
}

// Writes v as two little-endian bytes. For example, 2510 = 0x09CE is written as 0xCE at b[at] and
// 0x09 at b[at + 1].
void put16(std::string& b, std::size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Each case changes one file in a fresh copy of the three. The test expects kExitRecordedError,
// "valid" false, and one finding whose file, byte offset and message fragment all match. Track
// offsets count 15-byte cells from 0: cutting one cell reports 28800 = 1920 × 15, and cell 100
// starts at 1500 = 100 × 15. In the station case, setting byte 12 of record 15 to 0xFF is reported
// at byte 9, the start of a 32-bit field, which now reads 0xFF000000 = -16777216. A renamed train
// is reported at record 85's check code, not in record 86.
TEST_F(EmbeddedScenario, EveryFaultOfACorruptedCopyIsReportedAtItsOffset) {
  const std::string header = read_file(files() / kHeader);
  const std::size_t r85 = record_start(header, 85);
  const std::size_t r86 = record_start(header, 86);
  const std::size_t r15 = record_start(header, 15);  // the first entry after the 14 stations
  struct Case {
    const char* what;
    const char* file;
    std::function<void(std::string&)> corrupt;
    std::size_t offset;
    const char* message;
  } cases[] = {
      {"track size off the layout", kTrack, [](std::string& b) { b += "1234567"; }, 28815,
       "not a whole number of 15-byte"},
      {"track one record short", kTrack, [](std::string& b) { b.resize(b.size() - 15); }, 28800,
       "1920 records where route length 89000 needs 1921"},
      {"no 5121 in cell 1", kTrack, [](std::string& b) { put16(b, 16, 0); }, 16, "lacks the mark 5121"},
      {"track check code", kTrack, [](std::string& b) { put16(b, 18, 2510); }, 18,
       "check code 2510 in cell 1 does not match"},
      {"unknown cell kind", kTrack, [](std::string& b) { b[1500] = 9; }, 1500, "cell 100 has unknown kind 9"},
      {"header size off the layout", kHeader, [](std::string& b) { b += 'x'; }, header.size(),
       "follow the last of the 87"},
      {"header cut short", kHeader, [](std::string& b) { b.resize(3000); }, 3000, "ends inside record"},
      {"name length past the end", kHeader, [r86](std::string& b) { put16(b, r86 + 14, 500); }, r86 + 14,
       "name length 500 runs past the end"},
      {"no 610 in record 85", kHeader, [r85](std::string& b) { put16(b, r85 + 30, 0); }, r85 + 30,
       "lacks the mark 610"},
      {"header check code", kHeader, [r85](std::string& b) { b[r85 + 44] = 0; }, r85 + 44,
       "does not match train \"RX17\""},
      {"a station no compile writes", kHeader, [r15](std::string& b) { b[r15 + 12] = '\xFF'; }, r15 + 9,
       "the station in record 15 stands at -16777216 m, before the route's start"},
      {"a value in an entry that holds none", kHeader, [r85](std::string& b) { b[r85 + 13] = 1; }, r85 + 13,
       "record 85 holds 1 in a field that a compile leaves at 0"},
      {"renamed train", kHeader, [r86](std::string& b) { b[r86 + 16] = 'Q'; }, r85 + 44,
       "does not match train \"QX17\""},
      {"unknown value tag", kProfile, [](std::string& b) { put16(b, 8, 3); }, 8, "unknown value tag 3 at x of metre 2"},
      {"profile cut short", kProfile, [](std::string& b) { b.resize(b.size() - 4); }, 1919960,
       "the file ends at y of metre 95999"},
      {"profile cut inside a tag", kProfile, [](std::string& b) { b.resize(b.size() - 1); }, 1919962,
       "the file ends at y of metre 96000"},
      {"value cut short", kProfile, [](std::string& b) { put16(b, b.size() - 2, 5); }, 1919962,
       "the file ends inside the value of y of metre 96000"},
      {"profile too long", kProfile, [](std::string& b) { b += "ab"; }, 1919964, "2 bytes follow the y value"},
  };
  // A separate TempDir per case keeps the changes of one case out of the next.
  for (const Case& c : cases) {
    TempDir copy;
    for (const char* name : {kProfile, kHeader, kTrack}) fs::copy_file(files() / name, copy.path() / name);
    std::string bytes = read_file(copy.path() / c.file);
    c.corrupt(bytes);
    write_file(copy.path() / c.file, bytes);
    const Result r = inspect({copy.str()}, true);
    EXPECT_EQ(r.status, kExitRecordedError) << c.what;
    const Json doc = Json::parse(r.out);
    EXPECT_FALSE(doc["valid"].get<bool>()) << c.what;
    bool found = false;
    for (const auto& f : doc["findings"]) {
      // Other findings may be present too, and one matching finding is enough.
      found = found || (f["file"] == c.file && f["offset"] == c.offset &&
                        f["message"].get<std::string>().find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << c.what << "\n" << doc["findings"].dump(1);
  }
}

// The SVG must contain the route and train title, a station name, the three series labels and a
// signal label. xmllint checks that it is well-formed XML, and rsvg-convert must render it. Bytes
// 1 to 3 of any PNG file are "PNG", and a file larger than 1000 bytes rules out an empty image.
TEST_F(EmbeddedScenario, PlotIsValidXmlAndRendersToAPng) {
  TempDir out;
  const fs::path svg = out.path() / "scenario.svg";
  std::ostringstream err;
  ASSERT_EQ(run_plot({files().string()}, svg.string(), err), kExitOk) << err.str();
  const std::string text = read_file(svg);
  for (const char* expected :
       {"ORSEA_MONTELBA / RX17", "MONTELBA BORGOVECCHIO", "speed limit", "gradient", "adhesion", ">S1<"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(run_command("xmllint --noout '" + svg.string() + "'"), 0);
  const fs::path png = out.path() / "scenario.png";
  ASSERT_EQ(run_command("rsvg-convert '" + svg.string() + "' -o '" + png.string() + "'"), 0)
      << "rsvg-convert (librsvg2-bin) must be installed: tools/deps.sh";
  const std::string bytes = read_file(png);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

// A 1,000 km route: a point per metre in the plan, a gentle curve every
// 10 km, a signal every 2 km.
ScenarioModel long_route() {
  ScenarioModel m;
  m.RouteName = "LONG";
  m.TrainCode = "T1";
  m.ProfileWanted = 1;
  m.allocate_track(kMaxRouteLength);
  m.ScenarioHeader[84].areaEnd = kMaxRouteLength;
  m.ScenarioHeader[85].name = m.RouteName;
  m.ScenarioHeader[86].name = m.TrainCode;
  m.ScenarioHeader[1] = StationEntry{2, -450, 450, 0, 0, "START", 0, 0, 0, 0, 0, 0, 0, 0, 0, 36000};
  TrackPlan& plan = m.ProfileTable;
  plan.start();
  // Each 10 km block runs straight to its 4999th metre and then curves to its 5499th, with a sign
  // that alternates by block. Block 0 curves with 0.001 from 4999 to 5499, and block 10000 curves
  // with -0.001 from 14999 to 15499. The condition keeps every block inside the route.
  for (std::int32_t curve = 0; curve + 10000 <= kMaxRouteLength; curve += 10000) {
    plan.extend_straight(curve + 4999);
    plan.extend_curved(curve + 5499, curve / 10000 % 2 == 0 ? 0.001 : -0.001);
  }
  plan.extend_straight(m.ExtendedLength - 2);
  // Cell 0 and the last three cells are left as allocated. The speed limit rises by one every 1000
  // cells, the gradient cycles from 100 to 106, and every 40th cell is a signal. For example, i =
  // 2500 gives speed 22 and gradient 100 + 2500 % 7 = 101.
  for (std::size_t i = 1; i + 3 < m.TrackArray.size(); ++i) {
    m.TrackArray[i].speedLimit = static_cast<std::uint8_t>(20 + i / 1000);
    m.TrackArray[i].gradient = static_cast<std::uint8_t>(100 + i % 7);
    m.TrackArray[i].adhesion = 90;
    if (i % 40 == 0) m.TrackArray[i].kind = 1;
  }
  // The marks 610 and 5121 that inspect checks for are set here. Both check codes come from
  // codice_gara_st and codice_gara_og, which take the model only after every other field is set.
  m.ScenarioHeader[85].set1a = 610;
  m.ScenarioHeader[85].timeOfDay = codice_gara_st(m);
  m.TrackArray[1].value1 = 5121;
  m.TrackArray[1].value2 = codice_gara_og(m);
  return m;
}

TEST(PlotOfALongRoute, StaysBoundedInSize) {
  TempDir dir;
  {
    // The model lives in an inner scope, so it is destroyed once its files are written and before
    // they are inspected.
    const ScenarioModel m = long_route();
    DirectoryFiles door(dir.str(), '/');
    write_compiled_files(m, door);
  }
  std::ostringstream out, err;
  EXPECT_EQ(run_inspect({dir.str()}, false, out, err), kExitOk) << out.str() << err.str();
  const fs::path svg = dir.path() / "long.svg";
  // Plotting from the header file alone must find the route's other two files.
  ASSERT_EQ(run_plot({(dir.path() / "LONG_T1.sim").string()}, svg.string(), err), kExitOk) << err.str();
  const std::string text = read_file(svg);
  // The plan has a point per metre over 1,000 km, yet the SVG must stay under 3 MiB.
  EXPECT_LT(text.size(), 3u * 1024 * 1024);
  const auto track = text.find("class=\"track\" points=\"");
  ASSERT_NE(track, std::string::npos);
  // 22 is the length of `class="track" points="`, so the search for the closing quote starts
  // inside the value. Each x,y pair has one comma, so at most 4100 points are drawn.
  const std::string points = text.substr(track, text.find('"', track + 22) - track);
  EXPECT_LE(std::count(points.begin(), points.end(), ','), 4100);
  EXPECT_EQ(run_command("xmllint --noout '" + svg.string() + "'"), 0);
}

}  // namespace
}  // namespace sb

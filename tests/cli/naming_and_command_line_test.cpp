// The command line as an author meets it: one naming rule for the compiled
// files, pairs refused before anything is written, slips answered with the
// nearest word, and descriptions taken wherever a compiled set is.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "cli/exit_status.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_command;
using testing::TempDir;
using testing::write_file;

// The smallest line and service descriptions the tests compile: bracketed section headers,
// comma-separated values and CRLF line ends.
const char* kLine = "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\npendenza, 0, 0\r\n[fine]\r\n";
const char* kService = "[generale]\r\nvelocita, 0, 100\r\n[stazioni]\r\n[fine]\r\n";

class CommandLine : public ::testing::Test {
 protected:
  // Runs the program with `args` in the temporary directory.
  int run(const std::string& args) {
    // The program runs through the shell inside the temporary directory, with stdout and stderr
    // sent to files and stdin from /dev/null. The capture files are then removed, so names_in sees
    // only what the program itself wrote.
    const fs::path out = dir.path() / "stdout.txt", err = dir.path() / "stderr.txt";
    const int status = run_command("cd '" + dir.str() + "' && '" SB_PROGRAM "' " + args + " >'" + out.string() +
                                   "' 2>'" + err.string() + "' </dev/null");
    out_text = read_file(out);
    err_text = read_file(err);
    fs::remove(out);
    fs::remove(err);
    return status;
  }
  void descriptions(const std::string& line_name, const std::string& service_name, const std::string& line = kLine,
                    const std::string& service = kService) {
    write_file(dir.path() / line_name, line);
    write_file(dir.path() / service_name, service);
  }
  // A directory that does not exist gives an empty set, so a test can check that nothing was
  // written without first testing for the directory.
  std::set<std::string> names_in(const fs::path& d) {
    std::set<std::string> names;
    if (fs::exists(d))
      for (const auto& e : fs::directory_iterator(d)) names.insert(e.path().filename().string());
    return names;
  }
  TempDir dir;
  std::string out_text, err_text;
};

// Names come from ROUTE_linea.txt and ROUTE_TRAIN-.txt. VALLEBELLA_R5-.txt gives the route
// VALLEBELLA and the stem VALLEBELLA_R5, while --route and --train override either part. When a
// file does not follow the rule, the name of the embedded scenario is used with a note. When the
// two routes differ, the service's route is used with a warning, which --Werror turns into
// kExitRecordedError while the files are still written.
TEST_F(CommandLine, CompileNamesTheFilesByTheOneRuleAndSaysHow) {
  struct Case {
    const char* line;
    const char* service;
    const char* options;
    const char* stem;  // the compiled files: STEM.sim, and the route's _linea.dat
    const char* route;
    const char* told;  // on stderr; empty: nothing
    int status;
  } cases[] = {
      {"VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt", "", "VALLEBELLA_R5", "VALLEBELLA", "", kExitOk},
      {"line.txt", "service.txt", "", "ORSEA_MONTELBA_RX17", "ORSEA_MONTELBA",
       "note: the route is named ORSEA_MONTELBA, as in the embedded scenario", kExitOk},
      {"VALLEBELLA_linea.txt", "service.txt", "", "VALLEBELLA_RX17", "VALLEBELLA",
       "note: the train is named RX17, as in the embedded scenario: service.txt does not follow", kExitOk},
      {"VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt", "--route X --train Y", "X_Y", "X", "", kExitOk},
      {"A_linea.txt", "B_R5-.txt", "", "B_R5", "B",
       "warning: A_linea.txt is the line description of route A but B_R5-.txt runs on route B", kExitOk},
      {"A_linea.txt", "B_R5-.txt", "--Werror", "B_R5", "B", "1 warning treated as errors (--Werror)",
       kExitRecordedError},
      {"A_linea.txt", "B_R5-.txt", "--route A", "A_R5", "A", "", kExitOk},
  };
  for (const Case& c : cases) {
    descriptions(c.line, c.service);
    // The trailing slash in "-o out/" must not show in the printed "in out".
    const std::string args = std::string("compile ") + c.line + " " + c.service + " -o out/ " + c.options;
    EXPECT_EQ(run(args), c.status) << args << "\n" << err_text;
    const std::string route = c.route, stem = c.stem;
    EXPECT_EQ(names_in(dir.path() / "out"), (std::set<std::string>{route + "_linea.dat", stem + ".sim", stem + ".dat"}))
        << args;
    EXPECT_EQ(out_text, "wrote " + route + "_linea.dat, " + stem + ".sim and " + stem + ".dat in out\n") << args;
    // An empty `told` means stderr must be exactly empty.
    if (*c.told == '\0') {
      EXPECT_EQ(err_text, "") << args;
    } else {
      EXPECT_NE(err_text.find(c.told), std::string::npos) << args << "\n" << err_text;
    }
    // Every case uses the same directory, so its outputs and descriptions are removed before the
    // next case.
    fs::remove_all(dir.path() / "out");
    for (const char* f : {c.line, c.service}) fs::remove(dir.path() / f);
  }
}

TEST_F(CommandLine, NamesFromTheFilesGiveTheBytesTheSameNamesGivenAsOptionsGive) {
  descriptions("VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt");
  descriptions("line.txt", "service.txt");
  // One pair is named by the rule; the other gets the same names from options. The bytes of the
  // three files must be identical, and -q must leave stdout empty.
  ASSERT_EQ(run("compile VALLEBELLA_linea.txt VALLEBELLA_R5-.txt -o a -q"), kExitOk) << err_text;
  EXPECT_EQ(out_text, "") << "-q prints nothing";
  ASSERT_EQ(run("compile line.txt service.txt --route VALLEBELLA --train R5 -o b"), kExitOk) << err_text;
  for (const char* name : {"VALLEBELLA_linea.dat", "VALLEBELLA_R5.sim", "VALLEBELLA_R5.dat"}) {
    EXPECT_EQ(read_file(dir.path() / "a" / name), read_file(dir.path() / "b" / name)) << name;
  }
}

// Every command that takes a pair refuses it when one file is given twice, even through another
// path, or when the order is reversed. A reversed order is recognised by the file name's "-.txt"
// ending or by the sections the files hold. Each refusal ends with the hint about the order, and
// no output directory is created.
TEST_F(CommandLine, PairsThatCannotBeALineAndAServiceAreRefusedBeforeAnythingIsWritten) {
  descriptions("A_linea.txt", "A_R5-.txt");
  descriptions("line.txt", "service.txt");
  const std::string same = "A_linea.txt is given twice";
  const std::string by_name =
      "A_R5-.txt looks like a service description (its name ends in \"-.txt\") and "
      "A_linea.txt like a line description";
  const std::string by_content =
      "service.txt looks like a service description (it holds \"[stazioni]\") and "
      "line.txt like a line description (it holds \"[curve]\")";
  const std::pair<std::string, std::string> cases[] = {
      {"compile A_linea.txt A_linea.txt -o out", same},
      {"compile A_linea.txt ./A_linea.txt -o out", "A_linea.txt and ./A_linea.txt are the same file"},
      {"compile A_R5-.txt A_linea.txt -o out", by_name},
      {"compile service.txt line.txt -o out", by_content},
      {"watch A_R5-.txt A_linea.txt -o out", by_name},
      {"drive A_linea.txt A_linea.txt", same},
      {"drive service.txt line.txt", by_content},
      {"view A_R5-.txt A_linea.txt -o out/page.html", by_name},
      {"plot A_linea.txt A_linea.txt -o out/plan.svg", same},
      {"inspect service.txt line.txt", by_content},
  };
  for (const auto& [args, said] : cases) {
    EXPECT_EQ(run(args), kExitFailure) << args;
    EXPECT_NE(err_text.find(said), std::string::npos) << args << "\n" << err_text;
    EXPECT_NE(err_text.find("give the line description (ROUTE_linea.txt) first"), std::string::npos) << err_text;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << args;
  }
}

TEST_F(CommandLine, SlipsAreAnsweredInSentencesWithTheNearestWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"complie a.txt b.txt", "scenario-builder: 'complie' is not a command; did you mean 'compile'?"},
      {"compile --werror a.txt b.txt",
       "scenario-builder compile: there is no option '--werror'; did you mean "
       "'--Werror'?"},
      {"import-osm map.osm --relaton 3949668 -o out",
       "scenario-builder import-osm: there is no option '--relaton'; did you mean '--relation'?"},
      {"compile a.txt b.txt c.txt", "scenario-builder compile: more was given than the command takes"},
      {"check . -j 2000", "scenario-builder check: --jobs: 2000 is out of range: give 1 to 1024"},
      {"check . --jobs 0", "scenario-builder check: --jobs: 0 is out of range: give 1 to 1024"},
      {"compile a.txt b.txt --route ''", "scenario-builder compile: --route: an empty name cannot name the files"},
      {"compile a.txt b.txt --train ''", "scenario-builder compile: --train: an empty name"},
      {"decompile out -o back --route ''", "scenario-builder decompile: --route: an empty name"},
      // A name typed wrongly is said before files that are not there.
      {"compile a.txt b.txt --route 'CITT\xC3\x80_\xC5\x81'", "scenario-builder: route 'CITT\xC3\x80_\xC5\x81': "},
  };
  // rfind(said, 0) == 0 checks that stderr begins with the expected sentence. -j and --jobs must
  // give the same range message.
  for (const auto& [args, said] : cases) {
    EXPECT_EQ(run(args), kExitFailure) << args;
    EXPECT_EQ(err_text.rfind(said, 0), 0u) << args << "\n" << err_text;
    EXPECT_EQ(err_text.find("not expected"), std::string::npos) << err_text;
    EXPECT_EQ(err_text.find("000000"), std::string::npos) << err_text;
  }
  // Every slip fails before anything is written; the capture files are already gone.
  EXPECT_TRUE(names_in(dir.path()).empty()) << "nothing written";
}

TEST_F(CommandLine, WrittenPathsHaveNoDoubledSeparator) {
  ASSERT_EQ(run("export li/"), kExitOk) << err_text;
  EXPECT_EQ(out_text.rfind("wrote li/ORSEA_MONTELBA_linea.txt and li/ORSEA_MONTELBA_RX17-.txt", 0), 0u) << out_text;
  // --no-profile leaves out the route's _linea.dat, so only the .sim and .dat files are reported.
  // "c//" must be printed as "c".
  ASSERT_EQ(run("compile li/ORSEA_MONTELBA_linea.txt li/ORSEA_MONTELBA_RX17-.txt -o c// --no-profile"), kExitOk)
      << err_text;
  EXPECT_EQ(out_text, "wrote ORSEA_MONTELBA_RX17.sim and ORSEA_MONTELBA_RX17.dat in c\n");
  // Files said one by one (left unchanged, or refused as edited) too.
  ASSERT_EQ(run("export li/"), kExitOk) << err_text;
  EXPECT_NE(out_text.find("unchanged li/ORSEA_MONTELBA_linea.txt\n"), std::string::npos) << out_text;
  // After an edit, export refuses, and the refused path is printed with a single separator too.
  write_file(dir.path() / "li" / "ORSEA_MONTELBA_linea.txt", "edited\r\n");
  ASSERT_EQ(run("export li/"), kExitFailure);
  EXPECT_NE(err_text.find(" li/ORSEA_MONTELBA_linea.txt: holds other content"), std::string::npos) << err_text;
}

TEST_F(CommandLine, ViewPlotInspectAndDriveTakeTheDescriptionsCompiledInMemory) {
  descriptions("VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt");
  // Each command compiles the pair in memory, and inspect names the .sim file that the pair would
  // produce.
  ASSERT_EQ(run("inspect VALLEBELLA_linea.txt VALLEBELLA_R5-.txt"), kExitOk) << err_text;
  EXPECT_NE(out_text.find("VALLEBELLA_R5.sim"), std::string::npos) << out_text;
  EXPECT_NE(out_text.find("compiled in memory"), std::string::npos) << out_text;
  ASSERT_EQ(run("plot VALLEBELLA_linea.txt VALLEBELLA_R5-.txt -o p/plan.svg"), kExitOk) << err_text;
  EXPECT_NE(read_file(dir.path() / "p/plan.svg").find("<svg"), std::string::npos);
  ASSERT_EQ(run("view VALLEBELLA_linea.txt VALLEBELLA_R5-.txt -o p/page.html"), kExitOk) << err_text;
  EXPECT_NE(read_file(dir.path() / "p/page.html").find("VALLEBELLA / R5"), std::string::npos);
  descriptions("line.txt", "service.txt");
  ASSERT_EQ(run("drive line.txt service.txt"), kExitOk) << err_text;
  EXPECT_EQ(out_text.rfind("drive: ORSEA_MONTELBA / RX17", 0), 0u) << out_text;
  EXPECT_NE(err_text.find("scenario-builder drive: note: the train is named RX17, as in the embedded scenario: "
                          "service.txt does not follow the naming rule ROUTE_TRAIN-.txt; rename the file to name it"),
            std::string::npos)
      << err_text;
  // Only the descriptions and the plot and view output directory "p" may be in the folder.
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt", "line.txt", "service.txt", "p"}))
      << "nothing compiled to disk";

  // A pair that does not compile says why, with its places, and shows nothing.
  descriptions("BAD_linea.txt", "BAD_R5-.txt",
               "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\npendenza, 99999, 3\r\n[fine]\r\n");
  for (const char* args : {"inspect BAD_linea.txt BAD_R5-.txt", "view BAD_linea.txt BAD_R5-.txt -o q/page.html",
                           "plot BAD_linea.txt BAD_R5-.txt -o q/plan.svg", "drive BAD_linea.txt BAD_R5-.txt"}) {
    EXPECT_EQ(run(args), kExitFailure) << args;
    EXPECT_NE(err_text.find("BAD_linea.txt:4:"), std::string::npos) << err_text;
    EXPECT_NE(err_text.find("the descriptions do not compile (1 error); correct them"), std::string::npos) << err_text;
    EXPECT_EQ(out_text, "") << args;
    EXPECT_FALSE(fs::exists(dir.path() / "q")) << args;
  }
}

}  // namespace
}  // namespace sb

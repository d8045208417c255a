// import-osm as a person runs it: the program on real files, its status,
// what it prints and what it leaves in the output directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "osm_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::osm_data;
using testing::run_child;

TEST(ImportOsmCommand, WritesDescriptionsThatCompileAndView) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "line").string();
  const auto r = run_child({SB_PROGRAM, "import-osm", osm_data("line.osm.pbf"), "--relation", "7000", "-o", out,
                            "--route", "TESTLINE", "--train", "R7"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("compiled in memory: error code 0"), std::string::npos) << r.out;
  for (const char* name : {"TESTLINE_linea.txt", "TESTLINE_R7-.txt", "TESTLINE_import.txt"}) {
    EXPECT_TRUE(fs::exists(fs::path(out) / name)) << name;
  }
  const auto compiled = run_child({SB_PROGRAM, "compile", out + "/TESTLINE_linea.txt", out + "/TESTLINE_R7-.txt",
                                   "--route", "TESTLINE", "--train", "R7", "--Werror", "-o", out + "/compiled"});
  EXPECT_EQ(compiled.exit_status, 0) << compiled.err;
  const auto inspected = run_child({SB_PROGRAM, "inspect", out + "/compiled"});
  EXPECT_EQ(inspected.exit_status, 0) << inspected.out;
  const auto viewed = run_child({SB_PROGRAM, "view", out + "/compiled", "-o", out + "/line.html"});
  EXPECT_EQ(viewed.exit_status, 0) << viewed.err;
}

// An import run again over descriptions the author has edited keeps them,
// unless told to replace them; an unedited one is left as it is.
TEST(ImportOsmCommand, KeepsEditedDescriptionsUnlessForced) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "line").string();
  const std::vector<std::string> import = {
      SB_PROGRAM, "import-osm", osm_data("line.osm.pbf"), "--relation", "7000", "-o", out, "--route", "TESTLINE",
      "--train",  "R7"};
  ASSERT_EQ(run_child(import).exit_status, 0);
  EXPECT_EQ(run_child(import).exit_status, 0) << "the same import again replaces nothing";
  const fs::path service = fs::path(out) / "TESTLINE_R7-.txt";
  const std::string edited = testing::read_file(service) + "; my own note\r\n";
  testing::write_file(service, edited);
  const auto refused = run_child(import);
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_NE(refused.err.find(service.string() + ": holds other content"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  EXPECT_EQ(testing::read_file(service), edited);
  std::vector<std::string> forced = import;
  forced.push_back("--force");
  EXPECT_EQ(run_child(forced).exit_status, 0);
  EXPECT_NE(testing::read_file(service), edited);
}

// Input that cannot give a line: a clear message, status 2, nothing written
// (not even the output directory).
TEST(ImportOsmCommand, RefusesBrokenInputAndWritesNothing) {
  testing::TempDir dir;
  const std::string pbf = testing::read_file(osm_data("line.osm.pbf"));
  testing::write_file(dir.path() / "cut.osm.pbf", pbf.substr(0, pbf.size() / 2));
  testing::write_file(dir.path() / "notes.txt", "not a map");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{(dir.path() / "cut.osm.pbf").string(), "--relation", "7000"}, "cannot be read as a map file"},
      {{(dir.path() / "missing.osm").string(), "--relation", "7000"}, "cannot be read as a map file"},
      {{(dir.path() / "notes.txt").string(), "--relation", "7000"}, "not a map file"},
      {{osm_data("line.osm"), "--relation", "4242"}, "relation 4242 is not in the file"},
      {{osm_data("gap.osm"), "--relation", "7000"}, "do not join into one line"},
      {{osm_data("line.osm"), "--from", "1000", "--to", "5"}, "node 5 is on no railway track"},
      {{osm_data("line.osm")}, "name a relation"},
      {{osm_data("line.osm"), "--relation", "7000", "--dem", (dir.path() / "notes.txt").string()},
       "named for its corner"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {SB_PROGRAM, "import-osm"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string out = (dir.path() / "out").string();
    argv.insert(argv.end(), {"-o", out});
    const auto r = run_child(argv);
    EXPECT_EQ(r.exit_status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.message;
  }
}

}  // namespace
}  // namespace sb

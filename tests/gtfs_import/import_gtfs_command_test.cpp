// import-gtfs as a person runs it: the program on a feed and the embedded
// scenario's service description, what it writes, and drive on the result;
// malformed feeds refused with the file and line, status 2, nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "gtfs_import/feed_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::base_feed;
using testing::FeedFiles;
using testing::run_child;

// The embedded scenario's two descriptions in `dir`.
void export_embedded(const fs::path& dir) {
  const auto r = run_child({SB_PROGRAM, "export", dir.string()});
  ASSERT_EQ(r.exit_status, 0) << r.err;
}

TEST(ImportGtfsCommand, WritesATimetableThatDriveKeeps) {
  testing::TempDir dir;
  export_embedded(dir.path());
  testing::write_zip_feed(dir.path() / "feed.zip", base_feed());
  const fs::path out = dir.path() / "out";
  const auto r = run_child({SB_PROGRAM, "import-gtfs", (dir.path() / "feed.zip").string(),
                            (dir.path() / "ORSEA_MONTELBA_RX17-.txt").string(), "--trip", "T1", "-o", out.string(),
                            "--train", "T1"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("5 FONTEBRUNA: 14:25:00 stop, dwell 90 s"), std::string::npos) << r.out;
  const std::string service = testing::read_file(out / "ORSEA_MONTELBA_T1-.txt");
  EXPECT_NE(service.find("\r\norologio,    14, 10, 0\r\n"), std::string::npos);
  EXPECT_NE(service.find("  0,  14, 25, 0, FONTEBRUNA\r\n"), std::string::npos);
  EXPECT_NE(service.find("  120,  0, 0, 0, CASALPIANO\r\n"), std::string::npos) << "a station the trip does not serve";
  EXPECT_TRUE(fs::exists(out / "ORSEA_MONTELBA_T1_gtfs.txt"));

  const auto driven = run_child({SB_PROGRAM, "drive", (dir.path() / "ORSEA_MONTELBA_linea.txt").string(),
                                 (out / "ORSEA_MONTELBA_T1-.txt").string(), "--train",
                                 (out / "ORSEA_MONTELBA_T1_train.json").string()});
  EXPECT_EQ(driven.exit_status, 0) << driven.out << driven.err;
  EXPECT_NE(driven.out.find("stops: stations 2, 4, 5, 14 (from the train file"), std::string::npos) << driven.out;
  EXPECT_NE(driven.out.find("dwell as the train file gives it for each stop"), std::string::npos) << driven.out;
  EXPECT_NE(driven.out.find("kept, stop 90 s"), std::string::npos) << driven.out;
  EXPECT_NE(driven.out.find("kept, stop 60 s"), std::string::npos) << driven.out;
}

struct Malformed {
  const char* what;
  FeedFiles feed;
  const char* fragment;
};

FeedFiles without(FeedFiles files, const std::string& name) {
  files.erase(name);
  return files;
}

FeedFiles with(FeedFiles files, const std::string& name, const std::string& bytes) {
  files[name] = bytes;
  return files;
}

TEST(ImportGtfsCommand, RefusesMalformedFeedsNamingFileAndLine) {
  const std::string header = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
  const Malformed cases[] = {
      {"a missing file", without(base_feed(), "stop_times.txt"), "stop_times.txt: the feed has no such file"},
      {"a missing column", with(base_feed(), "trips.txt", "route_id,trip_id\nR1,T1\n"),
       "trips.txt:1: the header has no column 'service_id'"},
      {"an impossible time",
       with(base_feed(), "stop_times.txt", header + "T1,14:10:00,14:10:00,ORS,1\nT1,25:61:00,25:61:00,VAL,2\n"),
       "stop_times.txt:3: \"25:61:00\" is no time"},
      {"a line break inside quotes counts in the line",
       with(base_feed(), "stop_times.txt",
            header + "T1,14:10:00,14:10:00,\"ORS\",1\n\"T\n1\",14:14:00,14:15:00,VAL,2\nT1,14:1:00,14:1:00,SLB,3\n"),
       "stop_times.txt:5: \"14:1:00\" is no time"},
      {"blank lines and CR LF line ends count as one line each",
       with(base_feed(), "stop_times.txt",
            "trip_id,arrival_time,departure_time,stop_id,stop_sequence\r\n\r\nT1,14:10:00,14:10:00,ORS,1\r\n\r\n"
            "T1,14:14:00,14:15:0,VAL,2\r\n"),
       "stop_times.txt:5: \"14:15:0\" is no time"},
      {"a stop_sequence taken twice",
       with(base_feed(), "stop_times.txt", header + "T1,14:10:00,14:10:00,ORS,1\nT1,14:14:00,14:15:00,VAL,1\n"),
       "stop_times.txt:3: stop_sequence 1 of trip \"T1\" is already taken at line 2"},
      {"a stop_sequence against the times",
       with(base_feed(), "stop_times.txt",
            header + "T1,14:10:00,14:10:00,ORS,1\nT1,14:30:00,14:30:00,VAL,2\nT1,14:20:00,14:20:00,SLB,3\n"),
       "stop_times.txt:4: trip \"T1\" is here earlier than at line 3"},
      {"a stray quote", with(base_feed(), "trips.txt", "route_id,service_id,trip_id\nR1,W\"K,T1\n"),
       "trips.txt:2: not CSV"},
      {"a quote left open at the end", with(base_feed(), "trips.txt", "route_id,service_id,trip_id\nR1,WK,\"T1\n"),
       "trips.txt:2: not CSV"},
      {"no such trip", with(base_feed(), "trips.txt", "route_id,service_id,trip_id\nR1,WK,T2\n"),
       "trips.txt: there is no trip \"T1\""},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    export_embedded(dir.path());
    testing::write_folder_feed(dir.path() / "feed", c.feed);
    const fs::path out = dir.path() / "out";
    const auto r = run_child({SB_PROGRAM, "import-gtfs", (dir.path() / "feed").string(),
                              (dir.path() / "ORSEA_MONTELBA_RX17-.txt").string(), "--trip", "T1", "-o", out.string()});
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(ImportGtfsCommand, RefusesATruncatedArchive) {
  testing::TempDir dir;
  export_embedded(dir.path());
  testing::write_zip_feed(dir.path() / "feed.zip", base_feed());
  const std::string whole = testing::read_file(dir.path() / "feed.zip");
  testing::write_file(dir.path() / "feed.zip", whole.substr(0, whole.size() / 2));
  const auto r = run_child({SB_PROGRAM, "import-gtfs", (dir.path() / "feed.zip").string(),
                            (dir.path() / "ORSEA_MONTELBA_RX17-.txt").string(), "--trip", "T1", "-o",
                            (dir.path() / "out").string()});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_NE(r.err.find("feed.zip: not a readable zip archive"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(ImportGtfsCommand, RefusesAnUnclearChoiceOfTrip) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, "name one trip: --trip ID, or --route NAME --date YYYY-MM-DD"},
      {{"--route", "RE 7"}, "--route needs --date YYYY-MM-DD"},
      {{"--route", "RE 7", "--date", "2026-02-30"}, "--date \"2026-02-30\" is no date YYYY-MM-DD"},
      {{"--route", "RE 7", "--date", "2026-02-03", "--departs", "7:5"}, "--departs \"7:5\" is no time HH:MM"},
      {{"--trip", "T1", "--date", "2026-02-03"}, "--date and --departs go with --route"},
  };
  for (const auto& [options, fragment] : cases) {
    std::vector<std::string> argv = {SB_PROGRAM, "import-gtfs", "feed", "service.txt"};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto r = run_child(argv);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_NE(r.err.find(fragment), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace sb

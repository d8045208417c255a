// A feed's trip onto the fixture line: for each trait real feeds have, the
// service written (clock, station times, stops, dwell) or the message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "gtfs_import/columns.h"
#include "gtfs_import/feed_files.h"
#include "gtfs_import/feed_fixture.h"
#include "gtfs_import/gtfs_import.h"
#include "gtfs_import/station_names.h"
#include "gtfs_import/trip_matching.h"

namespace sb {
namespace {

using testing::base_feed;
using testing::FeedFiles;

// "clock | station times | stops | dwell" of a result, in the feed's terms.
std::string summary(const gtfs::ImportResult& r) {
  std::istringstream lines(r.service);
  std::string line, clock, times;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
    const auto hms = [&](std::size_t i) {
      std::string s;
      for (std::size_t k = i; k < i + 3; ++k) {
        const int v = std::stoi(f[k]);
        s += (k > i ? ":" : "") + std::string(v < 10 ? "0" : "") + std::to_string(v);
      }
      return s;
    };
    if (line.rfind("orologio", 0) == 0) {
      std::istringstream n(f[1] + " " + f[2] + " " + f[3]);
      int h = 0, m = 0, s = 0;
      n >> h >> m >> s;
      clock = std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
    }
    if (line.rfind("stazione", 0) == 0) times += (times.empty() ? "" : " ") + hms(14);
  }
  const nlohmann::json train = nlohmann::json::parse(r.train_file);
  return clock + " | " + times + " | " + train["stops"].dump() + " | " + train["dwell_by_station_s"].dump();
}

enum class Form { Folder, Zip, ZipWithFolder };

gtfs::ImportResult import(const FeedFiles& files, const gtfs::TripChoice& choice, Form form = Form::Folder) {
  testing::TempDir dir;
  const std::filesystem::path at = dir.path() / (form == Form::Folder ? "feed" : "feed.zip");
  if (form == Form::ZipWithFolder) {
    FeedFiles inside;
    for (const auto& [name, bytes] : files) inside["timetable/" + name] = bytes;
    testing::write_zip_feed(at, inside);
  } else if (form == Form::Zip) {
    testing::write_zip_feed(at, files);
  } else {
    testing::write_folder_feed(at, files);
  }
  const auto feed = gtfs::open_feed(at.string());
  return gtfs::import_trip(*feed, choice, testing::kLineService, "LINE_RX17-.txt");
}

gtfs::TripChoice trip(const std::string& id) {
  gtfs::TripChoice c;
  c.trip_id = id;
  return c;
}

FeedFiles with(FeedFiles files, const std::string& name, const std::string& bytes) {
  files[name] = bytes;
  return files;
}

constexpr const char* kBaseSummary =
    "14:10:0 | 14:10:00 14:14:00 14:20:00 14:25:00 15:05:00 | [2,3,4,5] | {\"2\":60,\"3\":0,\"4\":90}";

struct TraitCase {
  const char* trait;
  FeedFiles feed;
  Form form;
  const char* expected;
};

TEST(GtfsImport, EachTraitOfRealFeedsGivesItsService) {
  const std::string header = "trip_id,arrival_time,departure_time,stop_id,stop_sequence";
  const TraitCase cases[] = {
      {"a folder", base_feed(), Form::Folder, kBaseSummary},
      {"a zip", base_feed(), Form::Zip, kBaseSummary},
      {"a zip of the feed's folder", base_feed(), Form::ZipWithFolder, kBaseSummary},
      {"a byte-order mark and CR LF line ends",
       with(base_feed(), "trips.txt", "\xEF\xBB\xBFroute_id,service_id,trip_id\r\nR1,WK,T1\r\n"), Form::Zip,
       kBaseSummary},
      {"quoted fields with commas, quotes and line breaks, columns in any order, extra columns",
       with(base_feed(), "stops.txt",
            "stop_desc,stop_name,stop_id,wheelchair_boarding\r\n"
            "\"north, by the \"\"old\"\" mill\nsecond line\",Orsea,ORS,1\r\n"
            ",\"Vallerosa\",VAL,\r\n,\"S. Libero\",SLB,\r\n,Fontebruna,FON,\r\n,\"Montelba, Borgovecchio\",MON,\r\n"),
       Form::Folder, kBaseSummary},
      {"stop rows out of file order, sorted by stop_sequence",
       with(base_feed(), "stop_times.txt",
            header + "\nT1,15:05:00,15:05:00,MON,50\nT1,14:10:00,14:10:00,ORS,1\nT1,14:20:00,14:20:00,SLB,30\n"
                     "T1,14:14:00,14:15:00,VAL,20\nT1,14:25:00,14:26:30,FON,40\n"),
       Form::Folder, kBaseSummary},
      {"over midnight: times past 24:00:00",
       with(base_feed(), "stop_times.txt",
            header + "\nT1,23:50:00,23:50:00,ORS,1\nT1,23:54:00,23:55:00,VAL,2\nT1,24:00:30,24:00:40,SLB,3\n"
                     "T1,24:05:00,24:06:30,FON,4\nT1,24:45:00,24:45:00,MON,5\n"),
       Form::Folder,
       "23:50:0 | 23:50:00 23:54:00 00:00:30 00:05:00 00:45:00 | [2,3,4,5] | {\"2\":60,\"3\":10,\"4\":90}"},
      {"only one of arrival and departure",
       with(base_feed(), "stop_times.txt",
            header + "\nT1,,14:10:00,ORS,1\nT1,14:14:00,,VAL,2\nT1,,14:20:00,SLB,3\nT1,14:25:00,14:26:30,FON,4\n"
                     "T1,15:05:00,,MON,5\n"),
       Form::Folder, "14:10:0 | 14:10:00 14:14:00 14:20:00 14:25:00 15:05:00 | [2,3,4,5] | {\"2\":0,\"3\":0,\"4\":90}"},
      {"no departure_time column",
       with(base_feed(), "stop_times.txt",
            "stop_sequence,stop_id,arrival_time,trip_id\n1,ORS,14:10:00,T1\n2,VAL,14:14:00,T1\n3,SLB,14:20:00,T1\n"
            "4,FON,14:25:00,T1\n5,MON,15:05:00,T1\n"),
       Form::Folder, "14:10:0 | 14:10:00 14:14:00 14:20:00 14:25:00 15:05:00 | [2,3,4,5] | {\"2\":0,\"3\":0,\"4\":0}"},
      {"neither time (timepoint 0): interpolated by the stations' positions",
       with(base_feed(), "stop_times.txt",
            "trip_id,arrival_time,departure_time,stop_id,stop_sequence,timepoint\n"
            "T1,14:10:00,14:10:00,ORS,1,1\nT1,,,VAL,2,0\nT1,,,SLB,3,0\nT1,14:25:00,14:25:00,FON,4,1\n"
            "T1,15:05:00,15:05:00,MON,5,1\n"),
       Form::Folder, "14:10:0 | 14:10:00 14:13:41 14:19:46 14:25:00 15:05:00 | [2,3,4,5] | {\"2\":0,\"3\":0,\"4\":0}"},
      {"pickup and drop-off none: a pass, with no dwell",
       with(base_feed(), "stop_times.txt",
            header + ",pickup_type,drop_off_type\nT1,14:10:00,14:10:00,ORS,1,0,\nT1,14:14:00,14:15:00,VAL,2,1,0\n"
                     "T1,14:20:00,14:20:00,SLB,3,1,1\nT1,14:25:00,14:26:30,FON,4,0,1\nT1,15:05:00,15:05:00,MON,5,,\n"),
       Form::Folder, "14:10:0 | 14:10:00 14:14:00 14:20:00 14:25:00 15:05:00 | [2,4,5] | {\"2\":60,\"4\":90}"},
      {"platforms named for their parent station",
       with(with(base_feed(), "stops.txt",
                 "stop_id,stop_name,parent_station,location_type\nORS,Orsea,,1\nORS-2,Platform 2,ORS,0\n"
                 "VAL,Vallerosa,,\nSLB,S. Libero,,\nFON,Fontebruna,,\nMON,Montelba-Borgovecchio,,\n"),
            "stop_times.txt",
            header + "\nT1,14:10:00,14:10:00,ORS-2,1\nT1,14:14:00,14:15:00,VAL,2\nT1,14:20:00,14:20:00,SLB,3\n"
                     "T1,14:25:00,14:26:30,FON,4\nT1,15:05:00,15:05:00,MON,5\n"),
       Form::Folder, kBaseSummary},
  };
  for (const TraitCase& c : cases) {
    SCOPED_TRACE(c.trait);
    try {
      EXPECT_EQ(summary(import(c.feed, trip("T1"), c.form)), c.expected);
    } catch (const gtfs::FeedError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A trip that serves part of the line: the stations it does not serve get no
// time, the stops that are no station of the line are listed.
TEST(GtfsImport, ReportsStopsAndStationsThatDoNotMatch) {
  const FeedFiles feed =
      with(with(base_feed(), "stop_times.txt",
                "trip_id,arrival_time,departure_time,stop_id,stop_sequence\nT1,14:14:00,14:15:00,VAL,2\n"
                "T1,14:18:00,14:18:00,OUT,3\nT1,14:25:00,14:26:30,FON,4\n"),
           "stops.txt", "stop_id,stop_name\nVAL,Vallerosa\nOUT,Pontevecchio Est\nFON,Fontebruna\n");
  const gtfs::ImportResult r = import(feed, trip("T1"));
  EXPECT_EQ(summary(r), "14:15:0 | 00:00:00 14:15:00 00:00:00 14:25:00 00:00:00 | [4] | {}");
  EXPECT_NE(r.report.find("stops of the trip that match no station (1):\n  Pontevecchio Est\n"), std::string::npos)
      << r.report;
  EXPECT_NE(r.report.find("stations the trip does not serve, written with no time (3):\n  1 ORSEA\n  3 SAN LIBERO\n"
                          "  5 MONTELBA BORGOVECCHIO\n"),
            std::string::npos)
      << r.report;
}

TEST(GtfsImport, NamesMatchWhateverTheirSpelling) {
  const std::pair<const char*, const char*> same[] = {
      {"Montelba-Borgovecchio", "MONTELBA BORGOVECCHIO"},
      {"S. Libero", "SAN LIBERO"},
      {"Orsea Station", "ORSEA"},
      {"Saint-Étienne Châteaucreux", "ST ETIENNE CHATEAUCREUX"},
      {"Bern Hbf", "Bern Hauptbahnhof"},
      {"Vallerosa, binario 3", "Vallerosa"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(gtfs::name_key(a), gtfs::name_key(b)) << a << " / " << b;
  EXPECT_NE(gtfs::name_key("Orsea Nord"), gtfs::name_key("Orsea"));
  EXPECT_NE(gtfs::name_key("San Libero"), gtfs::name_key("San Liberato"));
}

std::string message_of(const FeedFiles& feed, const gtfs::TripChoice& choice) {
  try {
    import(feed, choice);
  } catch (const gtfs::FeedError& e) {
    return e.what();
  }
  return "no error";
}

TEST(GtfsImport, RefusesTripsThatDoNotFitTheLine) {
  const std::string header = "trip_id,arrival_time,departure_time,stop_id,stop_sequence\n";
  const std::pair<FeedFiles, const char*> cases[] = {
      {with(base_feed(), "stop_times.txt",
            header + "T1,14:10:00,14:10:00,MON,1\nT1,14:50:00,14:51:00,FON,2\nT1,15:05:00,15:05:00,ORS,3\n"),
       "trip \"T1\" runs along this line the other way: it calls at Montelba-Borgovecchio before Orsea"},
      {with(base_feed(), "stop_times.txt", header + "T1,14:10:00,14:10:00,ORS,1\nT1,14:50:00,14:51:00,ELS,2\n"),
       "stop \"ELS\" is not in stops.txt"},
      {with(with(base_feed(), "stops.txt", "stop_id,stop_name\nA,Altrove\nB,Orsea\n"), "stop_times.txt",
            header + "T1,14:10:00,14:10:00,A,1\nT1,14:50:00,14:51:00,B,2\n"),
       "trip \"T1\" does not run along this line: 1 of its 2 stops match a station"},
      {with(base_feed(), "frequencies.txt", "trip_id,start_time,end_time,headway_secs\nT1,06:00:00,22:00:00,1800\n"),
       "frequencies.txt:2: trip \"T1\" runs at intervals (frequencies.txt), which this import does not support"},
  };
  for (const auto& [feed, fragment] : cases) {
    const std::string said = message_of(feed, trip("T1"));
    EXPECT_NE(said.find(fragment), std::string::npos) << said;
  }
}

// Three trips of one route over a week: calendar.txt's weekdays and dates,
// calendar_dates.txt's added and removed days, and --departs among several.
TEST(GtfsImport, ChoosesTheRoutesTripByDateAndDeparture) {
  FeedFiles feed = base_feed();
  feed["routes.txt"] = "route_id,route_short_name,route_long_name\nR1,RE 7,Orsea - Montelba\nR2,RE 8,\n";
  feed["trips.txt"] = "route_id,service_id,trip_id\nR1,WK,T1\nR1,WK,T2\nR1,SUN,T3\nR2,WK,T4\nR1,WK,T5\n";
  feed["calendar.txt"] =
      "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\n"
      "WK,1,1,1,1,1,0,0,20260101,20261231\nSUN,0,0,0,0,0,0,1,20260101,20261231\n";
  feed["calendar_dates.txt"] = "service_id,date,exception_type\nWK,20261208,2\nSUN,20261208,1\n";
  // T2, T3 and T4 as T1, two hours later.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  std::string times = feed["stop_times.txt"];
  const std::string rows = times.substr(times.find('\n') + 1);
  for (const char* other : {"T2,", "T3,", "T4,"}) {
    times += replaced(replaced(replaced(rows, "15:", "17:"), "14:", "16:"), "T1,", other);
  }
  // T5 the other way, at 18:00.
  times += "T5,18:00:00,18:00:00,MON,1\nT5,18:40:00,18:41:00,FON,2\nT5,18:55:00,18:55:00,ORS,3\n";
  feed["stop_times.txt"] = times;
  const auto on = [](const char* route, const char* date, std::optional<int> departs = std::nullopt) {
    gtfs::TripChoice c;
    c.route = route;
    c.date = gtfs::parse_date(date);
    c.departs = departs;
    return c;
  };
  // Thursday: T1 (14:10) and T2 (16:10) run along the line, T5 (18:00) the
  // other way.
  EXPECT_NE(message_of(feed, on("RE 7", "2026-12-10"))
                .find("2 trips of route \"RE 7\" fit and run along this line; choose one with --departs HH:MM or "
                      "--trip ID:\n  --trip T1  leaves 14:10\n  --trip T2  leaves 16:10"),
            std::string::npos);
  EXPECT_EQ(message_of(feed, on("RE 7", "2026-12-10")).find("T5"), std::string::npos);
  EXPECT_NE(message_of(feed, on("RE 7", "2026-12-10", 18 * 60)).find("runs along this line the other way"),
            std::string::npos);
  EXPECT_EQ(import(feed, on("orsea - montelba", "2026-12-10", 16 * 60 + 10)).report.substr(0, 8), "trip T2 ");
  EXPECT_NE(message_of(feed, on("RE 7", "2026-12-10", 9 * 60)).find("no trip of route \"RE 7\" leaves at 9:00"),
            std::string::npos);
  // Sunday: T3 only; Tuesday 8 December: weekdays removed, Sunday's added.
  EXPECT_EQ(import(feed, on("RE 7", "2026-12-13")).report.substr(0, 8), "trip T3 ");
  EXPECT_EQ(import(feed, on("R1", "2026-12-08")).report.substr(0, 8), "trip T3 ");
  EXPECT_NE(message_of(feed, on("RE 7", "2026-12-12")).find("has no trip that runs on that date"), std::string::npos);
  EXPECT_NE(message_of(feed, on("RE 9", "2026-12-12")).find("no route is named \"RE 9\""), std::string::npos);
  // Saturday 12 December, one trip added each way: the one along the line is taken.
  feed["calendar_dates.txt"] += "SAT,20261212,1\n";
  feed["trips.txt"] += "R1,SAT,T7\nR1,SAT,T8\n";
  feed["stop_times.txt"] +=
      "T8,07:00:00,07:00:00,MON,1\nT8,07:55:00,07:55:00,ORS,2\nT7,08:00:00,08:00:00,ORS,1\nT7,08:55:00,08:55:00,MON,"
      "2\n";
  EXPECT_EQ(import(feed, on("RE 7", "2026-12-12")).report.substr(0, 8), "trip T7 ");
}

// An archive entry that unpacks beyond the bound is refused before it fills
// the memory.
TEST(GtfsImport, RefusesAnEntryTooLargeOnceUnpacked) {
  testing::TempDir dir;
  FeedFiles feed = base_feed();
  feed["stops.txt"] += std::string(200000, ' ');
  testing::write_zip_feed(dir.path() / "bomb.zip", feed);
  ASSERT_LT(std::filesystem::file_size(dir.path() / "bomb.zip"), 5000u);
  const auto opened = gtfs::open_feed((dir.path() / "bomb.zip").string(), 100000);
  try {
    opened->rows("stops.txt", [](const gtfs::Row&) {});
    ADD_FAILURE() << "not refused";
  } catch (const gtfs::FeedError& e) {
    EXPECT_NE(std::string(e.what()).find("stops.txt: larger than 100000 bytes once unpacked"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace sb

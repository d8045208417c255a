#include "railway/drive_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/railway_fixtures.h"

namespace sb {
namespace {

TEST(DriveReport, ATimePastMidnightCarriesItsDay) {
  EXPECT_EQ(clock_text(3600), "01:00:00");
  EXPECT_EQ(clock_text(86399.2), "00:00:00+1");  // rounded up into the next day
  EXPECT_EQ(clock_text(86400 + 12 * 60), "00:12:00+1");
  EXPECT_EQ(clock_text(2 * 86400 + 1), "00:00:01+2");
}

TEST(DriveReport, ARunPastMidnightShowsTheDayInItsAlignedColumns) {
  // From 23:55, 20 km; station 2 due at 00:30, the next day.
  RouteProfile route = testing::flat_route(20000, 120, {0, 20000});
  route.clock_s = 23 * 3600 + 55 * 60;
  route.stations[1].time_s = 30 * 60;
  const DriveResult r = drive(route, testing::plain_train(400, 200, 100));
  ASSERT_EQ(r.stations[1].timetable_s, 86400 + 30 * 60);
  ASSERT_GT(*r.stations[1].estimate_s, 86400.0);
  EXPECT_EQ(r.stations[1].verdict, Verdict::Kept);
  std::ostringstream text;
  write_drive_text(r, text);
  const std::string s = text.str();
  const auto header = s.find("  no  station");
  const auto row = s.find("\n   2  S2");
  ASSERT_NE(header, std::string::npos);
  ASSERT_NE(row, std::string::npos) << s;
  const std::string estimate = clock_text(*r.stations[1].estimate_s);
  EXPECT_EQ(estimate.substr(estimate.size() - 2), "+1");
  // Each column starts under its heading (the heading stood one to the left).
  const auto column = [&](std::size_t line, const std::string& what) { return s.find(what, line) - line; };
  EXPECT_EQ(column(row + 1, "20+000") + 4, column(header, "km")) << s;
  EXPECT_EQ(column(row + 1, "00:30:00+1"), column(header, "timetable")) << s;
  EXPECT_EQ(column(row + 1, estimate), column(header, "estimate")) << s;
  EXPECT_EQ(column(row + 1, "kept"), column(header, "verdict")) << s;
}

}  // namespace
}  // namespace sb

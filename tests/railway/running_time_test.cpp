#include "railway/running_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "railway/braking.h"
#include "railway/drive_report.h"
#include "support/railway_fixtures.h"

namespace sb {
namespace {

using testing::flat_route;
using testing::plain_train;

constexpr double kKmh = 3.6;

// The kept point at metre x (the curve is kept every metre in these tests).
const CurvePoint& at(const DriveResult& r, std::int32_t x) {
  const CurvePoint& c = r.curve.at(static_cast<std::size_t>(x - r.curve.front().x));
  EXPECT_EQ(c.x, x);
  return c;
}

DriveOptions every_metre() {
  DriveOptions o;
  o.step_m = 1;
  o.curve_step = 1;
  return o;
}

TEST(RunningTime, ConstantAccelerationOnTheFlatGivesTimeVOverAAndDistanceVSquaredOver2a) {
  // 400 t pulled by 200 kN: a = 0.5 m/s², far below any limit for 1 km.
  const RouteProfile route = flat_route(20000, 300, {0, 20000});
  const DriveResult r = drive(route, plain_train(400, 200, 100), every_metre());
  const double a = 0.5;
  for (const std::int32_t s : {1, 100, 625, 1000}) {
    const double v = std::sqrt(2 * a * s);
    EXPECT_NEAR(at(r, s).speed_kmh / kKmh, v, 1e-9) << s;
    EXPECT_NEAR(at(r, s).time_s - route.clock_s, v / a, 1e-6) << s;
  }
}

TEST(RunningTime, BrakingBeforeTheLastStopFollowsTheDecelerationOfTheBrakedMass) {
  // Braked at 100 %: below 120.9 km/h the deceleration is 0.826 m/s².
  const RouteProfile route = flat_route(10000, 100, {0, 10000});
  const DriveResult r = drive(route, plain_train(400, 400, 100), every_metre());
  const double b = service_deceleration(100, 50);
  ASSERT_NEAR(b, 0.826, 1e-12);
  for (const std::int32_t d : {1, 50, 200, 466}) {
    EXPECT_NEAR(at(r, 10000 - d).braking_kmh / kKmh, std::sqrt(2 * b * d), 1e-9) << d;
    EXPECT_NEAR(at(r, 10000 - d).speed_kmh / kKmh, std::sqrt(2 * b * d), 1e-9) << d;
  }
  // From 100 km/h the train needs v² / 2b = 467.1 m: it runs at the limit
  // until then.
  const double distance = std::pow(100 / kKmh, 2) / (2 * b);
  EXPECT_NEAR(at(r, 10000 - static_cast<std::int32_t>(std::ceil(distance))).speed_kmh, 100.0, 1e-9);
  EXPECT_LT(at(r, 10000 - static_cast<std::int32_t>(std::floor(distance))).speed_kmh, 100.0);
}

TEST(RunningTime, OnALongClimbTheSpeedSettlesWhereEffortEqualsResistance) {
  // 500 t, 150 kN, on 20 per mille (98.1 kN) with A = 10 kN and C = 0.004
  // kN/(km/h)²: 150 = 10 + 98.1 + 0.004 v² gives v* = 102.3 km/h. From a
  // stand v² rises as v*² (1 - exp(-2 c x / m)), c the C term in N/(m/s)².
  RouteProfile route = flat_route(80000, 160, {0, 80000});
  testing::set_gradient(route, 0, 80000, 20);
  TrainModel train = plain_train(500, 150, 100);
  train.resistance_a_kn = 10;
  train.resistance_c_kn = 0.004;
  const DriveResult r = drive(route, train, every_metre());
  const double settled = std::sqrt((150.0 - 10.0 - 500 * 9.81 * 20 / 1000.0) / 0.004);
  const double c = 0.004 * 1000 * 3.6 * 3.6;
  for (const std::int32_t x : {2000, 10000, 20000}) {
    EXPECT_NEAR(at(r, x).speed_kmh, settled * std::sqrt(1 - std::exp(-2 * c * x / 500000)), 0.01) << x;
  }
  EXPECT_NEAR(at(r, 60000).speed_kmh, settled, 0.001);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(r.problems.front().kind, Problem::Kind::CannotHold);
  EXPECT_NEAR(r.problems.front().gradient, 20.0, 1e-9);
  EXPECT_NEAR(r.problems.front().limit_kmh, 160.0, 1e-9);
  EXPECT_NEAR(r.problems.front().top_kmh, settled, 0.01);
}

TEST(RunningTime, ALimitDropIsBrakedForExactlyInTime) {
  // 120 km/h, then 60 km/h from 5000 m; braked at 100 % (0.826 m/s² below
  // 120.9 km/h) the drop needs (120² - 60²) / 3.6² / 2b = 504.4 m.
  RouteProfile route = flat_route(8000, 120, {0, 8000});
  testing::set_limit(route, 5000, 8000, 60);
  const DriveResult r = drive(route, plain_train(400, 400, 100), every_metre());
  const double b = service_deceleration(100, 100);
  const double hi = 120 / kKmh, lo = 60 / kKmh;
  const double distance = (hi * hi - lo * lo) / (2 * b);
  EXPECT_NEAR(at(r, 5000).speed_kmh, 60.0, 1e-9);
  EXPECT_NEAR(at(r, 5000 - 300).speed_kmh / kKmh, std::sqrt(lo * lo + 2 * b * 300), 1e-9);
  EXPECT_NEAR(at(r, 5000 - static_cast<std::int32_t>(std::ceil(distance))).speed_kmh, 120.0, 1e-9);
  for (const CurvePoint& c : r.curve) EXPECT_LE(c.speed_kmh, c.limit_kmh + 1e-9) << c.x;
  // 4 km at 120 is ample room: no drop is reported.
  for (const Problem& p : r.problems) EXPECT_NE(p.kind, Problem::Kind::SharpDrop);
}

TEST(RunningTime, AShortStretchBeforeADropIsReported) {
  // 80, then 160 for 300 m, then 60: the 160 cannot be braked away in 300 m.
  RouteProfile route = flat_route(6000, 80, {0, 6000});
  testing::set_limit(route, 2000, 2300, 160);
  testing::set_limit(route, 2300, 6000, 60);
  const DriveResult r = drive(route, plain_train(400, 400, 100), every_metre());
  ASSERT_EQ(r.problems.size(), 1u);
  const Problem& p = r.problems[0];
  EXPECT_EQ(p.kind, Problem::Kind::SharpDrop);
  EXPECT_EQ(p.to, 2300);
  EXPECT_EQ(p.available_m, 300);
  EXPECT_GT(p.needed_m, 300);
}

// The kept point at metre x, whatever the step.
const CurvePoint& kept(const DriveResult& r, std::int32_t x) {
  const auto it = std::find_if(r.curve.begin(), r.curve.end(), [x](const CurvePoint& c) { return c.x == x; });
  EXPECT_NE(it, r.curve.end()) << x;
  return it == r.curve.end() ? r.curve.back() : *it;
}

TEST(RunningTime, TheTrainGainsSpeedOnlyOnceItsWholeLengthHasLeftALowerLimit) {
  // 60 km/h up to metre 1000, a train of 300 m: its rear leaves the 60 when
  // the front is at 1300, and not a step before, whatever the step.
  RouteProfile route = flat_route(6000, 160, {0, 6000});
  testing::set_limit(route, 0, 1000, 60);
  TrainModel train = plain_train(400, 400, 100);
  train.traction_length_m = 300;
  for (const std::int32_t step : {1, 20}) {
    DriveOptions o;
    o.step_m = step;
    o.curve_step = step;
    const DriveResult r = drive(route, train, o);
    EXPECT_NEAR(kept(r, 1300 - step).speed_kmh, 60.0, 1e-9) << step;
    EXPECT_NEAR(kept(r, 1300).speed_kmh, 60.0, 1e-9) << step;
    EXPECT_GT(kept(r, 1300 + step).speed_kmh, 60.0) << step;
  }
}

TEST(RunningTime, BrakesTooWeakForADescentAreReportedNotHidden) {
  // 6 km of 40 per mille down to 1 km before the end: gravity gives 0.39
  // m/s², a braked mass of 30 % at half the service brake 0.15. The train
  // cannot hold 100 km/h there, nor brake for the stop at its foot as the
  // braking curve (at least 0.05 m/s²) has it.
  struct Case {
    const char* what;
    std::int32_t end;  // the last station
    double brake_fraction;
    bool short_brakes;
  };
  const Case cases[] = {
      {"holding the limit", 10000, 0.5, true},
      {"braking for a stop", 8000, 0.5, true},
      {"full brakes at 100 %", 10000, 1.0, false},
  };
  for (const Case& c : cases) {
    RouteProfile route = flat_route(10000, 100, {0, c.end});
    testing::set_gradient(route, 2000, 8000, -40);
    TrainModel train = plain_train(400, 200, c.brake_fraction == 1.0 ? 100 : 30);
    train.brake_fraction = c.brake_fraction;
    const DriveResult r = drive(route, train);
    const auto it = std::find_if(r.problems.begin(), r.problems.end(),
                                 [](const Problem& p) { return p.kind == Problem::Kind::BrakesShort; });
    ASSERT_EQ(it != r.problems.end(), c.short_brakes) << c.what;
    if (!c.short_brakes) continue;
    EXPECT_GE(it->from, 2000) << c.what;
    EXPECT_LE(it->to, 8000) << c.what;
    EXPECT_GT(it->to - it->from, 1000) << c.what;
    EXPECT_NEAR(it->gradient, -40.0, 1e-9) << c.what;
    EXPECT_NE(problem_text(*it).find("the brakes are too weak"), std::string::npos) << problem_text(*it);
    EXPECT_NE(problem_text(*it).find("40.0 per mille down"), std::string::npos) << problem_text(*it);
  }
}

TEST(RunningTime, TheBoundIsTheSumOfLengthOverLimitOfEachStretch) {
  RouteProfile route = flat_route(20000, 150, {0, 1500, 20000});
  testing::set_limit(route, 0, 2000, 95);
  testing::set_limit(route, 12000, 13000, 40);
  route.slowdowns.push_back({15000, 15600, 30, std::nullopt});
  const DriveResult r = drive(route, plain_train(400, 400, 100));
  const double clock = route.clock_s;
  ASSERT_EQ(r.stations.size(), 3u);
  EXPECT_DOUBLE_EQ(*r.stations[0].bound_s, clock);
  EXPECT_NEAR(*r.stations[1].bound_s, clock + 1500 / (95 / kKmh), 1e-9);
  const double whole = 2000 / (95 / kKmh) + 10000 / (150 / kKmh) + 1000 / (40 / kKmh) + 2000 / (150 / kKmh) +
                       600 / (30 / kKmh) + 4400 / (150 / kKmh);
  EXPECT_NEAR(*r.stations[2].bound_s, clock + whole, 1e-9);
  EXPECT_NEAR(time_at_limit(route, 0, 20000), whole, 1e-9);
  // No train beats it.
  EXPECT_GT(*r.stations[2].estimate_s, *r.stations[2].bound_s);
}

TEST(RunningTime, AStationsTimeIsJudgedAgainstTheBoundAndTheEstimate) {
  RouteProfile route = flat_route(20000, 120, {0, 20000});
  const DriveResult free_run = drive(route, plain_train(400, 50, 100));
  const double bound = *free_run.stations[1].bound_s;
  const double estimate = *free_run.stations[1].estimate_s;
  ASSERT_LT(bound + 60, estimate);
  struct Case {
    double time;
    Verdict verdict;
  };
  for (const Case& c : {Case{bound - 1, Verdict::Impossible}, Case{bound + 30, Verdict::NotAchievable},
                        Case{estimate + 1, Verdict::Kept}}) {
    route.stations[1].time_s = static_cast<std::int32_t>(std::floor(c.time));
    const DriveResult r = drive(route, plain_train(400, 50, 100));
    EXPECT_EQ(r.stations[1].verdict, c.verdict) << c.time;
    EXPECT_EQ(r.timetable_fails(), c.verdict != Verdict::Kept);
  }
}

TEST(RunningTime, TimesGoingBackwardsAlongTheRouteAreNoted) {
  struct Case {
    std::int32_t clock_s;
    std::vector<std::int32_t> times;  // stations 2, 3, 4; 0: none
    const char* note;                 // empty: none
  };
  const Case cases[] = {
      {12 * 3600,
       {13 * 3600, 12 * 3600 + 50 * 60, 13 * 3600 + 30 * 60},
       "station 3 (S3) is due at 12:50:00, before station 2 (S2) at 13:00:00"},
      {12 * 3600, {13 * 3600, 0, 12 * 3600 + 59 * 60}, "station 4 (S4) is due at 12:59:00, before station 2 (S2)"},
      {12 * 3600, {13 * 3600, 13 * 3600, 13 * 3600 + 60}, ""},
      // Past midnight is the next day, not backwards.
      {23 * 3600 + 50 * 60, {23 * 3600 + 58 * 60, 5 * 60, 20 * 60}, ""},
  };
  for (const Case& c : cases) {
    RouteProfile route = flat_route(20000, 120, {0, 5000, 10000, 20000});
    route.clock_s = c.clock_s;
    for (std::size_t k = 0; k < 3; ++k) {
      if (c.times[k] != 0) route.stations[k + 1].time_s = c.times[k];
    }
    const DriveResult r = drive(route, plain_train(400, 200, 100));
    std::string backwards;
    for (const std::string& n : r.notes) {
      if (n.find("goes backwards") != std::string::npos) backwards += n;
    }
    if (*c.note == '\0') {
      EXPECT_EQ(backwards, "") << c.times[0];
    } else {
      EXPECT_NE(backwards.find(c.note), std::string::npos) << backwards;
    }
  }
}

TEST(RunningTime, AStopOfTheTrainFileThatIsNoStationIsNoted) {
  TrainModel train = plain_train(400, 200, 100);
  train.stops = std::vector<int>{2, 9};
  const DriveResult r = drive(flat_route(20000, 120, {0, 10000, 20000}), train);
  EXPECT_TRUE(r.stations[1].stop);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0], "the train file's stop 9 is no station of this scenario");
}

TEST(RunningTime, AStopCostsItsDwellAndAStandstill) {
  const RouteProfile route = flat_route(20000, 120, {0, 10000, 20000});
  TrainModel train = plain_train(400, 200, 100);
  const DriveResult through = drive(route, train);
  train.stops = std::vector<int>{2};
  train.dwell_s = 90;
  const DriveResult stopping = drive(route, train);
  EXPECT_TRUE(stopping.stations[1].stop);
  EXPECT_FALSE(through.stations[1].stop);
  // Arrival at the stop is later than passing it; the end later still by
  // more than the dwell.
  EXPECT_GT(*stopping.stations[1].estimate_s, *through.stations[1].estimate_s);
  EXPECT_GT(*stopping.stations[2].estimate_s, *through.stations[2].estimate_s + 90);
}

// A stop's own dwell from the train file holds there; --dwell holds
// everywhere, over it.
TEST(RunningTime, AStationsOwnDwellWinsOverTheTrainsButNotOverTheOption) {
  const RouteProfile route = flat_route(30000, 120, {0, 10000, 20000, 30000});
  TrainModel train = plain_train(400, 200, 100);
  train.stops = std::vector<int>{2, 3};
  train.dwell_s = 30;
  train.dwell_by_station_s = {{3, 75}};
  const DriveResult r = drive(route, train);
  EXPECT_EQ(r.stations[1].dwell_s, 30);
  EXPECT_EQ(r.stations[2].dwell_s, 75);
  DriveOptions everywhere;
  everywhere.dwell_s = 10;
  EXPECT_EQ(drive(route, train, everywhere).stations[2].dwell_s, 10);
}

TEST(RunningTime, ATrainTooWeakForAClimbStallsAndLaterStationsAreNotReached) {
  RouteProfile route = flat_route(10000, 120, {0, 8000, 10000});
  testing::set_gradient(route, 2000, 7000, 40);
  route.stations[2].time_s = 13 * 3600;
  // 400 t on 40 per mille need 157 kN; 100 kN will not do.
  const DriveResult r = drive(route, plain_train(400, 100, 100));
  ASSERT_FALSE(r.problems.empty());
  bool stall = false;
  for (const Problem& p : r.problems) stall = stall || p.kind == Problem::Kind::Stall;
  EXPECT_TRUE(stall);
  EXPECT_FALSE(r.stations[1].estimate_s);
  EXPECT_EQ(r.stations[2].verdict, Verdict::Unreachable);
  EXPECT_TRUE(r.timetable_fails());
}

TEST(RunningTime, ALimitOfZeroLeavesTheBoundOpenAndIsNamed) {
  RouteProfile route = flat_route(5000, 100, {0, 5000});
  testing::set_limit(route, 1000, 1100, 0);
  const DriveResult r = drive(route, plain_train(400, 200, 100));
  EXPECT_FALSE(r.stations[1].bound_s);
  ASSERT_FALSE(r.problems.empty());
  EXPECT_EQ(r.problems.front().kind, Problem::Kind::ZeroLimit);
  EXPECT_EQ(r.problems.front().from, 1000);
  EXPECT_EQ(r.problems.front().to, 1100);
}

TEST(RunningTime, TheSameRouteGivesTheSameCurvesBitForBit) {
  RouteProfile route = flat_route(30000, 160, {0, 12000, 30000});
  testing::set_gradient(route, 5000, 9000, 12);
  testing::set_limit(route, 20000, 21000, 80);
  const TrainModel train;  // the defaults
  route.cars = 12;
  route.braked_mass_percent = 135;
  const DriveResult a = drive(route, train);
  const DriveResult b = drive(route, train);
  ASSERT_EQ(a.curve.size(), b.curve.size());
  for (std::size_t i = 0; i < a.curve.size(); ++i) {
    const CurvePoint &p = a.curve[i], &q = b.curve[i];
    EXPECT_TRUE(p.x == q.x && p.speed_kmh == q.speed_kmh && p.braking_kmh == q.braking_kmh && p.time_s == q.time_s)
        << i;
  }
}

}  // namespace
}  // namespace sb

// The running-time calculation: the most restrictive limit at each point,
// braking curves backwards from every drop and stop, acceleration forwards
// from the tractive effort less the resistances, integrated along the track
// in steps of distance (20 m at most, ending at every station and change of
// limit) in the square of the speed; and the bound a train running at the
// limit everywhere would keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "railway/route_profile.h"
#include "railway/train_model.h"

namespace sb {

enum class Verdict {
  NoTime,         // the station line gives no time
  Kept,           // the time is at or after the estimate
  NotAchievable,  // earlier than this train can be there
  Impossible,     // earlier than any train running at the limit could be there
  Unreachable,    // the train does not get there (it stalls, or a limit of 0 km/h bars the way)
};

const char* verdict_name(Verdict v);

struct StationResult {
  int number = 0;
  std::string name;  // as the header holds it (cp1252)
  std::int32_t position = 0;
  bool stop = false;
  double dwell_s = 0;
  std::optional<std::int32_t> timetable_s;  // time of day
  std::optional<double> bound_s;            // earliest time at the limit everywhere
  std::optional<double> estimate_s;         // the simulated run's time (arrival at a stop)
  std::optional<double> slack_s;            // timetable - estimate
  Verdict verdict = Verdict::NoTime;
};

struct Problem {
  enum class Kind {
    CannotHold,   // under full power the train falls below the limit (a climb)
    Stall,        // the train comes to a stand and cannot start again
    SharpDrop,    // a limit drops faster than the train can brake for it
    ZeroLimit,    // a limit of 0 km/h: the bound cannot pass it
    BrakesShort,  // the brakes cannot hold the limit (a descent) or give the braking curve's deceleration
  };
  Kind kind = Kind::CannotHold;
  std::int32_t from = 0;  // metres
  std::int32_t to = 0;
  double limit_kmh = 0;
  double speed_kmh = 0;    // CannotHold, BrakesShort: the lowest speed; SharpDrop: the lower limit
  double top_kmh = 0;      // CannotHold, BrakesShort: the highest speed
  double gradient = 0;     // CannotHold: the steepest climb met (per mille); BrakesShort: the steepest descent
  double needed_m = 0;     // SharpDrop: braking distance from the higher limit
  double available_m = 0;  // SharpDrop: the stretch at the higher limit (or to the warning point)
  bool slowdown = false;   // SharpDrop: the lower limit is a slowdown
};

// One point of the curves kept for display.
struct CurvePoint {
  std::int32_t x = 0;
  double limit_kmh = 0;    // the limit at the train's front
  double braking_kmh = 0;  // the highest speed from which the train can still keep every limit ahead
  double speed_kmh = 0;    // the simulated speed
  double time_s = 0;       // time of day at x (no value past a stall: the last time reached)
};

struct DriveResult {
  TrainModel train;
  int cars = 0;
  double mass_t = 0;
  double length_m = 0;
  double braked_mass_percent = 0;
  bool braked_mass_from_train = false;
  std::int32_t clock_s = 0;
  std::string stops_from;  // where the stops were taken from
  std::vector<StationResult> stations;
  std::vector<Problem> problems;
  std::vector<CurvePoint> curve;
  std::int32_t curve_step = 0;  // metres between curve points
  std::vector<std::string> notes;
  // A station's time is earlier than the bound or the estimate, or is not reached.
  bool timetable_fails() const;
};

struct DriveOptions {
  // Replace the train file's or the scenario's choice of stops and dwell.
  std::optional<std::vector<int>> stops;
  std::optional<double> dwell_s;
  // Longest integration step, metres. Steps also end at every station and
  // change of limit, and at every multiple of this length.
  std::int32_t step_m = 20;
  // Metres between the points kept for display, a multiple of the step; 0
  // picks one (at most about 20,000 points).
  std::int32_t curve_step = 0;
  // False: no curve is kept (a report without the curves spares the memory).
  bool keep_curve = true;
};

DriveResult drive(const RouteProfile& route, const TrainModel& train, const DriveOptions& options = {});

// The bound alone: seconds a train running at the limit everywhere needs
// from metre `from` to metre `to` of the route (infinite across a limit of 0).
double time_at_limit(const RouteProfile& route, std::int32_t from, std::int32_t to);

}  // namespace sb

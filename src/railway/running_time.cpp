#include "railway/running_time.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>

#include "documents/cp1252.h"
#include "railway/braking.h"
#include "railway/drive_report.h"

namespace sb {

namespace {

constexpr double kG = 9.81;
constexpr double kKmh = 3.6;
// The braking curves take the brakes as slowing the train by at least this
// much, so that a descent steeper than the brakes still leads somewhere; the
// run reports every place where the train leans on it.
constexpr double kLeastDeceleration = 0.05;

// A value that holds from `from` up to the next run's start.
struct Run {
  std::int32_t from;
  double value;
};

// The line's limit (km/h) from x0 up to x_end (exclusive): the cells'
// limit, lowered by the slowdowns; equal neighbours merged.
std::vector<Run> line_limits(const RouteProfile& r, std::int32_t x0, std::int32_t x_end) {
  // Cell edges are in order already; only the few slowdown ends need sorting.
  std::vector<std::int32_t> cells{x0}, ends, knots;
  for (std::int32_t c = x0 / 50 + 1; c * 50 < x_end; ++c) cells.push_back(c * 50);
  for (const SlowdownStretch& s : r.slowdowns) {
    for (const std::int32_t k : {s.from, s.to}) {
      if (k > x0 && k < x_end) ends.push_back(k);
    }
  }
  std::sort(ends.begin(), ends.end());
  knots.reserve(cells.size() + ends.size());
  std::merge(cells.begin(), cells.end(), ends.begin(), ends.end(), std::back_inserter(knots));
  knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
  const auto cell_limit = [&r](std::int32_t x) {
    if (r.limit_kmh.empty()) return 0;
    const auto c = std::min(static_cast<std::size_t>(std::max(x, 0) / 50), r.limit_kmh.size() - 1);
    return r.limit_kmh[c];
  };
  // The slowdowns in order of start; those under way at each knot are few.
  std::vector<const SlowdownStretch*> slow;
  for (const SlowdownStretch& s : r.slowdowns) slow.push_back(&s);
  std::sort(slow.begin(), slow.end(),
            [](const SlowdownStretch* a, const SlowdownStretch* b) { return a->from < b->from; });
  std::vector<const SlowdownStretch*> active;
  std::size_t next = 0;
  std::vector<Run> runs;
  for (const std::int32_t k : knots) {
    while (next < slow.size() && slow[next]->from <= k) active.push_back(slow[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [k](const SlowdownStretch* s) { return s->to <= k; }),
                 active.end());
    double v = cell_limit(k);
    for (const SlowdownStretch* s : active) v = std::min(v, static_cast<double>(s->speed_kmh));
    if (runs.empty() || runs.back().value != v) runs.push_back({k, v});
  }
  return runs;
}

// Index of the run that holds at x.
std::size_t run_at(const std::vector<Run>& runs, std::int32_t x) {
  const auto it =
      std::upper_bound(runs.begin(), runs.end(), x, [](std::int32_t p, const Run& r) { return p < r.from; });
  return it == runs.begin() ? 0 : static_cast<std::size_t>(it - runs.begin()) - 1;
}

// Seconds at the limit from a to b, stretch by stretch as length / limit.
double at_limit(const std::vector<Run>& runs, std::int32_t a, std::int32_t b) {
  double t = 0;
  for (std::size_t k = run_at(runs, a); k < runs.size() && runs[k].from < b; ++k) {
    const std::int32_t from = std::max(runs[k].from, a);
    const std::int32_t to = k + 1 < runs.size() ? std::min(runs[k + 1].from, b) : b;
    if (to <= from) continue;
    if (runs[k].value <= 0) return std::numeric_limits<double>::infinity();
    t += (to - from) / (runs[k].value / kKmh);
  }
  return t;
}

// The lowest value over the train's length behind the front: the front may
// go faster only once the whole train has left a lower limit. The train
// covers the metres p - length .. p; a run covering metres s .. e - 1 counts
// from p = s until p = e - 1 + length.
std::vector<Run> lowest_over_length(const std::vector<Run>& runs, std::int32_t x_end, std::int32_t length) {
  std::vector<std::int32_t> candidates;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    candidates.push_back(runs[k].from);
    const std::int32_t end = k + 1 < runs.size() ? runs[k + 1].from : x_end;
    if (end + length < x_end) candidates.push_back(end + length);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<Run> out;
  std::deque<std::size_t> window;  // runs in the window, values rising
  std::size_t added = 0;
  for (const std::int32_t p : candidates) {
    while (added < runs.size() && runs[added].from <= p) {
      while (!window.empty() && runs[window.back()].value >= runs[added].value) window.pop_back();
      window.push_back(added++);
    }
    // Drop runs that ended before the train's rear.
    while (!window.empty()) {
      const std::size_t k = window.front();
      const std::int32_t end = k + 1 < runs.size() ? runs[k + 1].from : x_end;
      if (end - 1 + length < p) {
        window.pop_front();
      } else {
        break;
      }
    }
    const double v = window.empty() ? runs[added - 1].value : runs[window.front()].value;
    if (out.empty() || out.back().value != v) out.push_back({p, v});
  }
  return out;
}

// The track's gradient with the curves' resistance (per mille), summed from
// metre 0, so that its mean over any stretch is two look-ups.
class GradeSum {
 public:
  explicit GradeSum(const RouteProfile& r) : g_(r.gradient) {
    if (g_.empty()) g_.push_back(0);
    cells_.resize(g_.size() + 1, 0.0);
    for (std::size_t c = 0; c < g_.size(); ++c) cells_[c + 1] = cells_[c] + 50.0 * g_[c];
    for (const CurvedStretch& c : r.curves) {
      curves_.push_back({static_cast<double>(c.first), static_cast<double>(c.last) + 1.0,
                         curve_resistance_per_mille(c.radius_m), 0.0});
    }
    std::sort(curves_.begin(), curves_.end(), [](const Curve& a, const Curve& b) { return a.from < b.from; });
    double before = 0;
    for (Curve& c : curves_) {
      c.before = before;
      before += c.w * (c.to - c.from);
    }
  }
  // The sum over [0, x).
  double operator()(double x) const {
    double s;
    if (x <= 0) {
      s = x * g_.front();
    } else {
      const auto c = std::min(static_cast<std::size_t>(x / 50.0), g_.size() - 1);
      s = cells_[c] + (x - 50.0 * static_cast<double>(c)) * g_[c];
    }
    const auto it =
        std::upper_bound(curves_.begin(), curves_.end(), x, [](double p, const Curve& c) { return p < c.from; });
    if (it != curves_.begin()) {
      const Curve& c = *(it - 1);
      s += c.before + c.w * (std::min(x, c.to) - c.from);
    }
    return s;
  }
  // The mean over the train's length behind x (the value at x for a train
  // of no length).
  double mean(double x, double length) const {
    if (length < 1.0) return ((*this)(x + 0.5) - (*this)(x - 0.5));
    return ((*this)(x) - (*this)(x - length)) / length;
  }

 private:
  struct Curve {
    double from, to, w, before;
  };
  std::vector<int> g_;
  std::vector<double> cells_;
  std::vector<Curve> curves_;
};

std::string station_text(const StationResult& s) {
  return "station " + std::to_string(s.number) + " (" + cp1252_to_utf8(s.name) + ")";
}

// A station due earlier than the timed station before it on the route is a
// slip in the timetable (the run itself follows the route): say where.
void note_times_going_backwards(DriveResult& out) {
  const StationResult* before = nullptr;
  for (const StationResult& s : out.stations) {
    if (!s.timetable_s) continue;
    if (before != nullptr && *s.timetable_s < *before->timetable_s) {
      out.notes.push_back("the timetable goes backwards: " + station_text(s) + " is due at " +
                          clock_text(*s.timetable_s) + ", before " + station_text(*before) + " at " +
                          clock_text(*before->timetable_s) + ", which comes first on the route");
    }
    before = &s;
  }
}

// Stops of a train file that name no station of this scenario (the file may
// serve several): said, and left out.
void note_stops_not_on_the_route(const std::vector<int>& stops, const RouteProfile& route, DriveResult& out) {
  for (const int n : stops) {
    const bool found = std::any_of(route.stations.begin(), route.stations.end(),
                                   [n](const TimetableStation& s) { return s.number == n; });
    if (!found) out.notes.push_back("the train file's stop " + std::to_string(n) + " is no station of this scenario");
  }
}

}  // namespace

const char* verdict_name(Verdict v) {
  switch (v) {
    case Verdict::NoTime: return "no time";
    case Verdict::Kept: return "kept";
    case Verdict::NotAchievable: return "not achievable";
    case Verdict::Impossible: return "impossible";
    case Verdict::Unreachable: return "not reached";
  }
  return "";
}

bool DriveResult::timetable_fails() const {
  return std::any_of(stations.begin(), stations.end(), [](const StationResult& s) {
    return s.verdict == Verdict::NotAchievable || s.verdict == Verdict::Impossible ||
           (s.verdict == Verdict::Unreachable && s.timetable_s);
  });
}

double time_at_limit(const RouteProfile& route, std::int32_t from, std::int32_t to) {
  if (to <= from) return 0.0;
  return at_limit(line_limits(route, from, to), from, to);
}

DriveResult drive(const RouteProfile& route, const TrainModel& train, const DriveOptions& options) {
  DriveResult out;
  out.train = train;
  out.cars = train.car_count(route.cars);
  const double mass = train.mass_kg(route.cars);
  out.mass_t = mass / 1000.0;
  out.length_m = train.length_m(route.cars);
  out.braked_mass_from_train = train.braked_mass_percent.has_value();
  out.braked_mass_percent = train.braked_mass_percent.value_or(route.braked_mass_percent);
  out.clock_s = route.clock_s;
  if (out.braked_mass_percent < 30 || out.braked_mass_percent > 250) {
    out.notes.push_back("braked-mass percentage " + std::to_string(static_cast<int>(out.braked_mass_percent)) +
                        " % lies outside 30 .. 250 %: braking is reckoned at the nearest end of that range");
  }

  // Stops: the option, else the train file, else the stations whose first
  // flag is set; the first station is the start and the last the end.
  std::vector<int> stop_numbers;
  if (options.stops) {
    stop_numbers = *options.stops;
    out.stops_from = "--stop";
  } else if (train.stops) {
    stop_numbers = *train.stops;
    out.stops_from = "the train file";
    note_stops_not_on_the_route(stop_numbers, route, out);
  } else {
    for (const TimetableStation& s : route.stations) {
      if (s.flag1 != 0) stop_numbers.push_back(s.number);
    }
    out.stops_from = "the stations' first flag";
  }
  const double dwell = options.dwell_s.value_or(train.dwell_s);

  if (route.stations.empty()) {
    out.notes.push_back("the scenario has no station: there is nothing to drive");
    return out;
  }
  const std::int32_t x0 = route.stations.front().position;
  const std::int32_t x_end = route.stations.back().position;
  const auto length = static_cast<std::int32_t>(std::ceil(std::max(0.0, out.length_m)));
  const std::int32_t h = std::max<std::int32_t>(1, options.step_m);

  for (const TimetableStation& s : route.stations) {
    StationResult r;
    r.number = s.number;
    r.name = s.name;
    r.position = s.position;
    r.stop = std::find(stop_numbers.begin(), stop_numbers.end(), s.number) != stop_numbers.end();
    if (&s == &route.stations.back()) r.stop = true;
    if (&s == &route.stations.front()) r.stop = false;
    // --dwell holds at every stop; else the train file's dwell at this
    // station, else its dwell at any stop.
    const auto own = train.dwell_by_station_s.find(s.number);
    const double here = options.dwell_s || own == train.dwell_by_station_s.end() ? dwell : own->second;
    r.dwell_s = r.stop && &s != &route.stations.back() ? here : 0.0;
    if (s.time_s) {
      // A time more than half a day before the start is on the next day.
      std::int32_t t = *s.time_s;
      if (t + 43200 < route.clock_s) t += 86400;
      r.timetable_s = t;
    }
    out.stations.push_back(std::move(r));
  }
  note_times_going_backwards(out);

  // The line's limit and the bound.
  const std::vector<Run> lim = line_limits(route, x0, std::max(x_end, x0 + 1));
  {
    double t = route.clock_s;
    std::int32_t at = x0;
    for (StationResult& s : out.stations) {
      t += at_limit(lim, at, s.position);
      at = s.position;
      if (std::isfinite(t)) s.bound_s = t;
    }
    for (std::size_t k = 0; k < lim.size(); ++k) {
      if (lim[k].value > 0) continue;
      Problem p;
      p.kind = Problem::Kind::ZeroLimit;
      p.from = lim[k].from;
      p.to = k + 1 < lim.size() ? lim[k + 1].from : x_end;
      out.problems.push_back(p);
    }
  }
  if (x_end <= x0) {
    for (StationResult& s : out.stations) {
      s.estimate_s = route.clock_s;
      if (s.timetable_s) {
        s.slack_s = *s.timetable_s - route.clock_s;
        s.verdict = *s.timetable_s < route.clock_s ? Verdict::Impossible : Verdict::Kept;
      }
    }
    return out;
  }

  // The limit for the front (m/s): the line's, the train's top speed, the
  // lowest over the train's length.
  std::vector<Run> capped = lim;
  for (Run& r : capped) r.value = std::min(r.value, train.max_speed_kmh) / kKmh;
  const std::vector<Run> cap_runs = lowest_over_length(capped, x_end + 1, length);

  // The points of the integration: every multiple of the step, every
  // station and every change of the limit for the front, in order.
  std::vector<std::int32_t> xs;
  xs.reserve(static_cast<std::size_t>((x_end - x0) / h) + out.stations.size() + cap_runs.size() + 2);
  {
    std::size_t station = 0, change = 0;
    std::int32_t step = (x0 / h + 1) * h;
    xs.push_back(x0);
    for (;;) {
      std::int32_t x = x_end;
      if (step < x) x = step;
      while (station < out.stations.size() && out.stations[station].position <= xs.back()) ++station;
      if (station < out.stations.size()) x = std::min(x, out.stations[station].position);
      while (change < cap_runs.size() && cap_runs[change].from <= xs.back()) ++change;
      if (change < cap_runs.size()) x = std::min(x, cap_runs[change].from);
      xs.push_back(x);
      if (x >= x_end) break;
      if (x == step) step += h;
    }
  }
  const std::size_t n = xs.size();

  // What holds at point i and on the step that starts there: the limit for
  // the front (a run index that follows the walk), the mean gradient under
  // the train over the step (curves included), the adhesion.
  const GradeSum grades(route);
  std::vector<double> grade(n);
  for (std::size_t i = 0; i < n; ++i) grade[i] = grades.mean(i + 1 < n ? 0.5 * (xs[i] + xs[i + 1]) : xs[i], length);
  const auto grade_at = [&grade](std::size_t i) { return grade[i]; };
  const auto adhesion_at = [&](std::size_t i) {
    int a = 100;
    if (!route.adhesion.empty()) {
      a = route.adhesion[std::min(static_cast<std::size_t>(std::max(xs[i], 0) / 50), route.adhesion.size() - 1)];
    }
    return (a > 0 ? a : 100) / 100.0;
  };
  std::size_t cap_run = cap_runs.size() - 1;
  const auto cap_at = [&](std::size_t i) {
    while (cap_run > 0 && cap_runs[cap_run].from > xs[i]) --cap_run;
    while (cap_run + 1 < cap_runs.size() && cap_runs[cap_run + 1].from <= xs[i]) ++cap_run;
    return cap_runs[cap_run].value;
  };
  // The stations in order of point; a stop's point holds the train at 0.
  std::vector<std::size_t> station_point;
  for (const StationResult& s : out.stations) {
    station_point.push_back(static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), s.position) - xs.begin()));
  }
  std::vector<std::size_t> stops;
  for (std::size_t k = 0; k < out.stations.size(); ++k) {
    if (out.stations[k].stop) stops.push_back(station_point[k]);
  }
  std::size_t stop_k = stops.size();
  const auto stop_back = [&](std::size_t i) {  // walking backwards
    while (stop_k > 0 && stops[stop_k - 1] > i) --stop_k;
    return stop_k > 0 && stops[stop_k - 1] == i;
  };

  const double inertia = mass * (1.0 + train.rotating_mass_factor);
  const BrakingCurve brake(out.braked_mass_percent, true);
  const auto brakes_give = [&](double v, double slope) {
    return train.brake_fraction * brake.at(v * kKmh) + kG * slope / 1000.0 * mass / inertia;
  };
  const auto braking = [&](double v, double slope) { return std::max(brakes_give(v, slope), kLeastDeceleration); };

  // Backwards: the highest speed at each point from which every limit and
  // stop ahead can still be kept.
  std::vector<double> envelope(n);
  envelope[n - 1] = 0.0;
  for (std::size_t i = n - 1; i-- > 0;) {
    const double v1 = envelope[i + 1];
    const double reach = std::sqrt(v1 * v1 + 2.0 * braking(v1, grade_at(i)) * (xs[i + 1] - xs[i]));
    envelope[i] = stop_back(i) ? 0.0 : std::min(cap_at(i), reach);
  }

  // Forwards: full power up to the envelope.
  const double adhesive = train.adhesive_mass_t * 1000.0 * kG;
  const auto net_force = [&](double v, double slope, double adhesion) {
    const double effort = std::min(train.tractive_effort_n(v), dry_adhesion(v) * adhesion * adhesive);
    return effort - train.resistance_n(v) - mass * kG * slope / 1000.0;
  };
  const std::int32_t span = x_end - x0;
  std::int32_t every = options.curve_step;
  if (every <= 0) every = std::max<std::int32_t>(10, span / 20000 + 1);
  every = (every + h - 1) / h * h;
  out.curve_step = every;
  if (options.keep_curve) out.curve.reserve(static_cast<std::size_t>(span / every) + 2);
  const auto raw_limit = [&lim](std::int32_t x) { return lim[run_at(lim, x)].value; };
  const auto keep_point = [&](std::size_t i, double speed, double when) {
    if (!options.keep_curve) return;
    CurvePoint c;
    c.x = xs[i];
    c.limit_kmh = raw_limit(xs[i]);
    c.braking_kmh = envelope[i] * kKmh;
    c.speed_kmh = speed * kKmh;
    c.time_s = when;
    out.curve.push_back(c);
  };
  double v = 0.0;
  double t = route.clock_s;
  std::size_t next_station = 1;
  out.stations[0].estimate_s = t;
  keep_point(0, 0.0, t);
  struct Stretch {
    bool open = false;
    Problem p;
  } weak, short_brakes;
  const auto close_weak = [&] {
    // Stretches shorter than a cell, or where the train stays within 5 km/h
    // of the limit, are not worth a remark.
    if (weak.open && weak.p.to - weak.p.from >= 50 && weak.p.limit_kmh - weak.p.speed_kmh >= 5.0) {
      out.problems.push_back(weak.p);
    }
    weak.open = false;
  };
  const auto close_short_brakes = [&] {
    if (short_brakes.open) out.problems.push_back(short_brakes.p);
    short_brakes.open = false;
  };
  bool stalled = false;
  cap_run = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double slope = grade_at(i);
    const double adhesion = adhesion_at(i);
    const double step = xs[i + 1] - xs[i];
    // Heun's rule in the square of the speed: the acceleration at the start
    // of the step and at the speed it would reach, averaged (exact for a
    // constant acceleration, second order where it falls with speed).
    const double a0 = net_force(v, slope, adhesion) / inertia;
    const double guess = v * v + 2.0 * a0 * step;
    const double a1 = net_force(guess > 0.0 ? std::sqrt(guess) : 0.0, slope, adhesion) / inertia;
    const double v2 = guess > 0.0 ? v * v + (a0 + a1) * step : guess;
    const double free_next = v2 > 0.0 ? std::sqrt(v2) : 0.0;
    // The speed at the end of a step keeps the limits at both its ends: where
    // a lower limit for the front ends, the train gains speed only from that
    // point on, not over the step that reaches it.
    const double cap_next = std::min(cap_at(i), cap_at(i + 1));
    const double allowed = std::min(envelope[i + 1], cap_next);
    const double next = std::min(free_next, allowed);
    const bool stop_next = envelope[i + 1] == 0.0 && next_station < station_point.size() &&
                           station_point[next_station] == i + 1 && out.stations[next_station].stop;
    if (next <= 0.0 && !stop_next) {
      stalled = true;
      if (raw_limit(xs[i + 1]) > 0) {
        Problem p;
        p.kind = Problem::Kind::Stall;
        p.from = p.to = xs[i];
        p.limit_kmh = cap_next * kKmh;
        p.gradient = slope;
        out.problems.push_back(p);
      }
      break;
    }
    t += 2.0 * step / (v + next);
    // Held down by the brakes: holding the limit needs them to outweigh the
    // descent; braking below it, to give what the braking curve took.
    const bool held = free_next > allowed;
    if (held && brakes_give(next, slope) < (allowed < cap_next ? kLeastDeceleration : 0.0)) {
      if (!short_brakes.open) {
        short_brakes.open = true;
        short_brakes.p = Problem{};
        short_brakes.p.kind = Problem::Kind::BrakesShort;
        short_brakes.p.from = xs[i];
        short_brakes.p.speed_kmh = next * kKmh;
      }
      short_brakes.p.to = xs[i + 1];
      short_brakes.p.limit_kmh = std::max(short_brakes.p.limit_kmh, cap_next * kKmh);
      short_brakes.p.speed_kmh = std::min(short_brakes.p.speed_kmh, next * kKmh);
      short_brakes.p.top_kmh = std::max(short_brakes.p.top_kmh, next * kKmh);
      short_brakes.p.gradient = std::min(short_brakes.p.gradient, slope);
    } else {
      close_short_brakes();
    }
    // Below the limit under full power, where at the limit the train
    // would lose speed: it cannot hold the limit here.
    const bool braking_now = next >= envelope[i + 1];
    const bool weak_here = !braking_now && next < cap_next - 1.0 / kKmh && net_force(cap_next, slope, adhesion) < 0.0;
    if (weak_here) {
      if (!weak.open) {
        weak.open = true;
        weak.p = Problem{};
        weak.p.kind = Problem::Kind::CannotHold;
        weak.p.from = xs[i + 1];
        weak.p.speed_kmh = next * kKmh;
        weak.p.top_kmh = next * kKmh;
      }
      weak.p.to = xs[i + 1];
      weak.p.limit_kmh = std::max(weak.p.limit_kmh, cap_next * kKmh);
      weak.p.speed_kmh = std::min(weak.p.speed_kmh, next * kKmh);
      weak.p.top_kmh = std::max(weak.p.top_kmh, next * kKmh);
      weak.p.gradient = std::max(weak.p.gradient, slope);
    } else {
      close_weak();
    }
    v = next;
    if (xs[i + 1] % every == 0 || i + 2 == n) keep_point(i + 1, v, t);
    // Arrival (or passing) at a station; a stop's dwell before it leaves.
    while (next_station < station_point.size() && station_point[next_station] == i + 1) {
      out.stations[next_station].estimate_s = t;
      if (out.stations[next_station].stop) t += out.stations[next_station].dwell_s;
      ++next_station;
    }
  }
  close_weak();
  close_short_brakes();
  if (stalled) out.notes.push_back("the train does not reach the end of the run");

  // Limits that drop faster than the train can brake before them: from the
  // lower limit back, braking as the train would, until the higher one.
  for (std::size_t k = 1; k < capped.size(); ++k) {
    const double hi = capped[k - 1].value, lo = capped[k].value;
    if (!(lo < hi) || lo <= 0.0 || k == 1) continue;  // the first stretch starts from a stand
    const std::int32_t x = capped[k].from;
    double w = lo;
    std::int32_t at = x;
    while (w < hi && at > x0) {
      const std::int32_t step = std::min(h, at - x0);
      w = std::sqrt(w * w + 2.0 * braking(w, grades.mean(at - 0.5 * step, length)) * step);
      at -= step;
    }
    const double needed = x - at;
    double available = x - capped[k - 1].from;
    bool slowdown = false;
    for (const SlowdownStretch& s : route.slowdowns) {
      if (s.from == x) {
        slowdown = true;
        if (s.warning) available = std::min(available, static_cast<double>(x - *s.warning));
      }
    }
    if (needed > available) {
      Problem p;
      p.kind = Problem::Kind::SharpDrop;
      p.from = at;
      p.to = x;
      p.limit_kmh = hi * kKmh;
      p.speed_kmh = lo * kKmh;
      p.needed_m = needed;
      p.available_m = available;
      p.slowdown = slowdown;
      out.problems.push_back(p);
    }
  }
  std::stable_sort(out.problems.begin(), out.problems.end(),
                   [](const Problem& a, const Problem& b) { return a.from < b.from; });

  // The stations' times and verdicts.
  for (StationResult& s : out.stations) {
    if (!s.timetable_s) {
      s.verdict = s.estimate_s ? Verdict::NoTime : Verdict::Unreachable;
      continue;
    }
    const double tt = *s.timetable_s;
    if (s.estimate_s) s.slack_s = tt - *s.estimate_s;
    if (!s.bound_s) {
      s.verdict = Verdict::Unreachable;
    } else if (tt < *s.bound_s) {
      s.verdict = Verdict::Impossible;
    } else if (!s.estimate_s) {
      s.verdict = Verdict::Unreachable;
    } else if (tt < *s.estimate_s) {
      s.verdict = Verdict::NotAchievable;
    } else {
      s.verdict = Verdict::Kept;
    }
  }
  return out;
}

}  // namespace sb

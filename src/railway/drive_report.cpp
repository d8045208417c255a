#include "railway/drive_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "documents/cp1252.h"

namespace sb {

namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string km_text(std::int32_t metres) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d+%03d", metres / 1000, std::abs(metres % 1000));
  return buf;
}

std::string padded(std::string s, std::size_t width) {
  // Width in letters: UTF-8 continuation bytes take no column.
  std::size_t letters = 0;
  for (unsigned char c : s) letters += (c & 0xC0) != 0x80;
  if (letters < width) s.append(width - letters, ' ');
  return s;
}

std::string train_line(const DriveResult& r) {
  std::string s = r.train.defaults ? "default passenger train (no --train file)" : r.train.name;
  s += ": " + std::to_string(r.cars) + " cars, " + fixed(r.mass_t, 0) + " t, " + fixed(r.length_m, 1) + " m, up to " +
       fixed(r.train.max_speed_kmh, 0) + " km/h, braked mass " + fixed(r.braked_mass_percent, 0) + " %" +
       (r.braked_mass_from_train ? " (from the train file)" : "");
  return s;
}

}  // namespace

std::string clock_text(double seconds) {
  const auto s = static_cast<long long>(std::ceil(seconds - 1e-9));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (s / 3600) % 24, (s / 60) % 60, s % 60);
  // Past midnight the day it falls on follows: 00:12:00+1.
  const long long day = s / 86400;
  return day > 0 ? buf + ("+" + std::to_string(day)) : std::string(buf);
}

std::string slack_text(double seconds) {
  const auto s = static_cast<long long>(std::floor(seconds + 1e-9));
  const long long a = s < 0 ? -s : s;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%lld:%02lld", s < 0 ? '-' : '+', a / 60, a % 60);
  return buf;
}

std::string problem_text(const Problem& p) {
  const std::string where = std::to_string(p.from) + " .. " + std::to_string(p.to) + " m";
  switch (p.kind) {
    case Problem::Kind::CannotHold:
      return where + ": cannot hold " + fixed(p.limit_kmh, 0) + " km/h on up to " + fixed(p.gradient, 1) +
             " per mille; the speed stays between " + fixed(p.speed_kmh, 0) + " and " + fixed(p.top_kmh, 0) + " km/h";
    case Problem::Kind::Stall:
      return std::to_string(p.from) + " m: the train stalls on " + fixed(p.gradient, 1) +
             " per mille and cannot start again";
    case Problem::Kind::SharpDrop:
      return std::string(p.slowdown ? "slowdown" : "limit") + " at " + std::to_string(p.to) + " m: braking from " +
             fixed(p.limit_kmh, 0) + " to " + fixed(p.speed_kmh, 0) + " km/h needs " + fixed(p.needed_m, 0) + " m; " +
             (p.slowdown ? "its warning point or " : "") + "the stretch before it gives " + fixed(p.available_m, 0) +
             " m";
    case Problem::Kind::ZeroLimit: return where + ": the speed limit is 0 km/h; no train passes";
    case Problem::Kind::BrakesShort:
      return where + ": the brakes are too weak at " + fixed(p.top_kmh, 0) + " km/h" +
             (p.gradient < 0 ? " on up to " + fixed(-p.gradient, 1) + " per mille down" : std::string()) +
             "; the run takes them as stronger than they are";
  }
  return where;
}

void write_drive_text(const DriveResult& r, std::ostream& out) {
  out << "train: " << train_line(r) << '\n';
  std::string stops;
  for (const StationResult& s : r.stations) {
    if (s.stop) stops += (stops.empty() ? "" : ", ") + std::to_string(s.number);
  }
  out << "stops: station" << (stops.find(',') == std::string::npos ? " " : "s ") << (stops.empty() ? "none" : stops)
      << " (from " << r.stops_from << ", the last station ends the run); dwell "
      << (r.train.dwell_by_station_s.empty()
              ? fixed(r.train.dwell_s, 0) + " s"
              : "as the train file gives it for each stop, else " + fixed(r.train.dwell_s, 0) + " s")
      << "\n";
  if (!r.stations.empty()) {
    out << "start: " << clock_text(r.clock_s) << " at " << cp1252_to_utf8(r.stations.front().name) << ", "
        << km_text(r.stations.front().position) << '\n';
  }
  for (const std::string& n : r.notes) out << "note: " << n << '\n';
  // The time columns widen when a time falls on a later day (00:12:00+1).
  std::size_t w = 8;
  for (const StationResult& s : r.stations) {
    for (const auto& t : {std::optional<double>(s.timetable_s), s.bound_s, s.estimate_s}) {
      if (t) w = std::max(w, clock_text(*t).size());
    }
  }
  const std::size_t tw = std::max<std::size_t>(w, 9);
  out << '\n'
      << "  no  " << padded("station", 24) << "      km  " << padded("timetable", tw) << "  " << padded("bound", w)
      << "  " << padded("estimate", w) << "  slack   verdict\n";
  for (const StationResult& s : r.stations) {
    char no[16];
    std::snprintf(no, sizeof no, "%4d  ", s.number);
    std::string line = no + padded(cp1252_to_utf8(s.name), 24) + " ";
    std::string km = km_text(s.position);
    line += std::string(km.size() < 7 ? 7 - km.size() : 0, ' ') + km + "  ";
    line += padded(s.timetable_s ? clock_text(*s.timetable_s) : "-", tw) + "  ";
    line += padded(s.bound_s ? clock_text(*s.bound_s) : "-", w) + "  ";
    line += padded(s.estimate_s ? clock_text(*s.estimate_s) : "-", w) + "  ";
    line += padded(s.slack_s ? slack_text(*s.slack_s) : "", 6) + "  ";
    line += s.timetable_s || s.verdict == Verdict::Unreachable ? verdict_name(s.verdict) : "";
    if (s.stop && s.dwell_s > 0)
      line += std::string(line.back() == ' ' ? "" : ", ") + "stop " + fixed(s.dwell_s, 0) + " s";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
  bool weak = false, drops = false;
  for (const Problem& p : r.problems) {
    (p.kind == Problem::Kind::SharpDrop ? drops : weak) = true;
  }
  if (weak) {
    out << "\nwhere the train cannot keep the limit:\n";
    for (const Problem& p : r.problems) {
      if (p.kind != Problem::Kind::SharpDrop) out << "  " << problem_text(p) << '\n';
    }
  }
  if (drops) {
    out << "\nlimits that drop faster than the train can brake:\n";
    for (const Problem& p : r.problems) {
      if (p.kind == Problem::Kind::SharpDrop) out << "  " << problem_text(p) << '\n';
    }
  }
}

std::string drive_json(const DriveResult& r) {
  using nlohmann::json;
  json j;
  j["train"] = {{"name", r.train.name},
                {"defaults", r.train.defaults},
                {"cars", r.cars},
                {"mass_t", r.mass_t},
                {"length_m", r.length_m},
                {"max_speed_kmh", r.train.max_speed_kmh},
                {"braked_mass_percent", r.braked_mass_percent},
                {"dwell_s", r.train.dwell_s}};
  j["start_clock_s"] = r.clock_s;
  j["stops_from"] = r.stops_from;
  j["notes"] = r.notes;
  json stations = json::array();
  for (const StationResult& s : r.stations) {
    json o = {{"number", s.number}, {"name", cp1252_to_utf8(s.name)}, {"position", s.position},
              {"stop", s.stop},     {"dwell_s", s.dwell_s},           {"verdict", verdict_name(s.verdict)}};
    o["timetable_s"] = s.timetable_s ? json(*s.timetable_s) : json(nullptr);
    o["bound_s"] = s.bound_s ? json(*s.bound_s) : json(nullptr);
    o["estimate_s"] = s.estimate_s ? json(*s.estimate_s) : json(nullptr);
    o["slack_s"] = s.slack_s ? json(*s.slack_s) : json(nullptr);
    stations.push_back(std::move(o));
  }
  j["stations"] = std::move(stations);
  json problems = json::array();
  for (const Problem& p : r.problems) {
    static const char* kinds[] = {"cannot hold", "stall", "sharp drop", "zero limit", "brakes short"};
    problems.push_back({{"kind", kinds[static_cast<int>(p.kind)]},
                        {"from", p.from},
                        {"to", p.to},
                        {"limit_kmh", p.limit_kmh},
                        {"speed_kmh", p.speed_kmh},
                        {"top_kmh", p.top_kmh},
                        {"gradient", p.gradient},
                        {"needed_m", p.needed_m},
                        {"available_m", p.available_m},
                        {"text", problem_text(p)}});
  }
  j["problems"] = std::move(problems);
  // The curves as columns: x, limit, braking envelope, speed, time of day.
  json x = json::array(), limit = json::array(), braking = json::array(), speed = json::array(), time = json::array();
  for (const CurvePoint& c : r.curve) {
    x.push_back(c.x);
    limit.push_back(c.limit_kmh);
    braking.push_back(std::round(c.braking_kmh * 100) / 100);
    speed.push_back(std::round(c.speed_kmh * 100) / 100);
    time.push_back(std::round(c.time_s * 10) / 10);
  }
  j["curve"] = {{"step_m", r.curve_step}, {"x", x},        {"limit_kmh", limit}, {"braking_kmh", braking},
                {"speed_kmh", speed},     {"time_s", time}};
  j["timetable_fails"] = r.timetable_fails();
  return j.dump(2) + "\n";
}

void write_drive_csv(const DriveResult& r, std::ostream& out) {
  out << "number,name,position,stop,dwell_s,timetable,bound,estimate,slack_s,verdict\r\n";
  for (const StationResult& s : r.stations) {
    std::string name = cp1252_to_utf8(s.name);
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    out << s.number << ',' << quoted << ',' << s.position << ',' << (s.stop ? 1 : 0) << ',' << fixed(s.dwell_s, 0)
        << ',' << (s.timetable_s ? clock_text(*s.timetable_s) : "") << ',' << (s.bound_s ? clock_text(*s.bound_s) : "")
        << ',' << (s.estimate_s ? clock_text(*s.estimate_s) : "") << ',' << (s.slack_s ? fixed(*s.slack_s, 1) : "")
        << ',' << verdict_name(s.verdict) << "\r\n";
  }
}

}  // namespace sb

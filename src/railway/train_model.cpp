#include "railway/train_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/nearest_word.h"

namespace sb {

namespace {

constexpr double kKmh = 3.6;

double number(const nlohmann::json& j, const char* member, double low, double high) {
  const auto& v = j.at(member);
  if (!v.is_number()) throw TrainFileError(std::string("train file: '") + member + "' is not a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < low || d > high) {
    throw TrainFileError(std::string("train file: '") + member + "' must lie between " + std::to_string(low) + " and " +
                         std::to_string(high));
  }
  return d;
}

void take(const nlohmann::json& j, const char* member, double& into, double low, double high) {
  if (j.contains(member)) into = number(j, member, low, high);
}

std::vector<std::pair<double, double>> effort_table(const nlohmann::json& j) {
  const auto& t = j.at("tractive_effort");
  if (!t.is_array() || t.empty()) {
    throw TrainFileError("train file: 'tractive_effort' must be a list of [km/h, kN] pairs");
  }
  std::vector<std::pair<double, double>> table;
  for (const auto& row : t) {
    if (!row.is_array() || row.size() != 2 || !row[0].is_number() || !row[1].is_number()) {
      throw TrainFileError("train file: 'tractive_effort' must be a list of [km/h, kN] pairs");
    }
    const double v = row[0].get<double>();
    const double f = row[1].get<double>();
    if (!std::isfinite(v) || !std::isfinite(f) || v < 0 || f < 0 || v > 1000 || f > 10000) {
      throw TrainFileError("train file: 'tractive_effort' holds a speed or effort out of range");
    }
    if (!table.empty() && v <= table.back().first) {
      throw TrainFileError("train file: 'tractive_effort' speeds must rise from row to row");
    }
    table.emplace_back(v, f);
  }
  return table;
}

// The text as JSON. A number beyond the range of a double (1e400) is not a
// syntax error to the parser but an exception of its own: it is named with
// the member that holds it (the last key met before it).
nlohmann::json parsed(const std::string& text) {
  std::string member;
  const auto note_key = [&member](int, nlohmann::json::parse_event_t event, nlohmann::json& value) {
    if (event == nlohmann::json::parse_event_t::key) member = value.get<std::string>();
    return true;
  };
  try {
    return nlohmann::json::parse(text, note_key);
  } catch (const nlohmann::json::parse_error& e) {
    throw TrainFileError(std::string("train file is not JSON: ") + e.what());
  } catch (const nlohmann::json::out_of_range&) {
    throw TrainFileError(
        "train file: " + (member.empty() ? std::string("a number") : "'" + member + "' holds a number") +
        " too large to compute with; give a value in the member's range");
  }
}

}  // namespace

double TrainModel::mass_kg(int scenario_cars) const {
  return 1000.0 * (traction_mass_t + car_mass_t * car_count(scenario_cars));
}

double TrainModel::length_m(int scenario_cars) const {
  return traction_length_m + car_length_m * car_count(scenario_cars);
}

double TrainModel::tractive_effort_n(double v) const {
  const double kmh = v * kKmh;
  if (tractive_effort.empty()) return 0.0;
  if (kmh <= tractive_effort.front().first) return 1000.0 * tractive_effort.front().second;
  for (std::size_t i = 1; i < tractive_effort.size(); ++i) {
    const auto& [v1, f1] = tractive_effort[i];
    if (kmh <= v1) {
      const auto& [v0, f0] = tractive_effort[i - 1];
      return 1000.0 * (f0 + (f1 - f0) * (kmh - v0) / (v1 - v0));
    }
  }
  return 1000.0 * tractive_effort.back().second;
}

double TrainModel::resistance_n(double v) const {
  const double kmh = v * kKmh;
  return 1000.0 * (resistance_a_kn + (resistance_b_kn + resistance_c_kn * kmh) * kmh);
}

double dry_adhesion(double v) {
  // The empirical curve of locomotive adhesion against speed usual in
  // running-time work: 0.161 + 7.5 / (v + 44), v in km/h (0.33 at a start).
  return 0.161 + 7.5 / (v * kKmh + 44.0);
}

TrainModel parse_train_file(const std::string& text) {
  const nlohmann::json j = parsed(text);
  if (!j.is_object()) throw TrainFileError("train file: the top level must be an object");
  TrainModel t;
  t.defaults = false;
  t.name = "train file";
  if (j.contains("name")) {
    if (!j.at("name").is_string()) throw TrainFileError("train file: 'name' is not text");
    t.name = j.at("name").get<std::string>();
  }
  if (j.contains("cars")) t.cars = static_cast<int>(number(j, "cars", 0, 100));
  take(j, "traction_mass_t", t.traction_mass_t, 1, 2000);
  t.adhesive_mass_t = t.traction_mass_t;
  take(j, "car_mass_t", t.car_mass_t, 0, 500);
  take(j, "adhesive_mass_t", t.adhesive_mass_t, 0, 2000);
  take(j, "traction_length_m", t.traction_length_m, 1, 1000);
  take(j, "car_length_m", t.car_length_m, 0, 100);
  take(j, "max_speed_kmh", t.max_speed_kmh, 1, 600);
  if (j.contains("tractive_effort")) t.tractive_effort = effort_table(j);
  if (j.contains("resistance")) {
    const auto& r = j.at("resistance");
    if (!r.is_object()) throw TrainFileError("train file: 'resistance' must hold 'a_kn', 'b_kn', 'c_kn'");
    take(r, "a_kn", t.resistance_a_kn, 0, 1000);
    take(r, "b_kn", t.resistance_b_kn, 0, 100);
    take(r, "c_kn", t.resistance_c_kn, 0, 10);
  }
  take(j, "rotating_mass_factor", t.rotating_mass_factor, 0, 1);
  take(j, "brake_fraction", t.brake_fraction, 0.05, 1);
  take(j, "dwell_s", t.dwell_s, 0, 86400);
  if (j.contains("dwell_by_station_s")) {
    const auto& d = j.at("dwell_by_station_s");
    const char* shape = "train file: 'dwell_by_station_s' must map station numbers to seconds, as {\"3\": 45}";
    if (!d.is_object()) throw TrainFileError(shape);
    for (const auto& [key, value] : d.items()) {
      int n = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
      if (ec != std::errc() || end != key.data() + key.size() || n < 1 || n > 80) throw TrainFileError(shape);
      if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
          value.get<double>() > 86400) {
        throw TrainFileError("train file: 'dwell_by_station_s' holds a dwell outside 0 .. 86400 s");
      }
      t.dwell_by_station_s[n] = value.get<double>();
    }
  }
  if (j.contains("braked_mass_percent")) t.braked_mass_percent = number(j, "braked_mass_percent", 1, 400);
  if (j.contains("stops")) {
    const auto& s = j.at("stops");
    if (!s.is_array()) throw TrainFileError("train file: 'stops' must be a list of station numbers");
    std::vector<int> stops;
    for (const auto& n : s) {
      if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > 80) {
        throw TrainFileError("train file: 'stops' must be a list of station numbers (1 .. 80)");
      }
      stops.push_back(n.get<int>());
    }
    t.stops = std::move(stops);
  }
  return t;
}

std::vector<std::string> unknown_train_members(const std::string& text) {
  static const std::vector<std::string> kMembers = {"name",
                                                    "cars",
                                                    "traction_mass_t",
                                                    "car_mass_t",
                                                    "adhesive_mass_t",
                                                    "traction_length_m",
                                                    "car_length_m",
                                                    "max_speed_kmh",
                                                    "tractive_effort",
                                                    "resistance",
                                                    "rotating_mass_factor",
                                                    "brake_fraction",
                                                    "dwell_s",
                                                    "dwell_by_station_s",
                                                    "braked_mass_percent",
                                                    "stops"};
  static const std::vector<std::string> kResistance = {"a_kn", "b_kn", "c_kn"};
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> said;
  if (!j.is_object()) return said;
  const auto check = [&](const nlohmann::json& object, const std::vector<std::string>& known, const std::string& in) {
    for (const auto& [key, value] : object.items()) {
      if (std::find(known.begin(), known.end(), key) != known.end()) continue;
      std::string s = "'" + key + "'" + in + " is no member of a train file and is ignored";
      const std::string nearest = nearest_word(key, known);
      if (!nearest.empty()) s += "; did you mean '" + nearest + "'?";
      said.push_back(std::move(s));
    }
  };
  check(j, kMembers, "");
  if (j.contains("resistance") && j["resistance"].is_object()) check(j["resistance"], kResistance, " in 'resistance'");
  return said;
}

}  // namespace sb

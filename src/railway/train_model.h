// The train that drives a scenario: masses, length, top speed, tractive
// effort by speed, running resistance, adhesion, and how it keeps its stops.
// From a small JSON train file, or the defaults of a locomotive-hauled
// passenger train of the scenario's number of cars.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sb {

// A train file that cannot be used: the message names the member.
class TrainFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TrainModel {
  std::string name = "default passenger train";
  bool defaults = true;  // no train file given
  int cars = 0;          // 0: the scenario's number of cars
  double traction_mass_t = 82.0;
  double car_mass_t = 32.0;
  double adhesive_mass_t = 82.0;  // mass on the driven wheels
  double traction_length_m = 19.0;
  double car_length_m = 26.4;
  double max_speed_kmh = 200.0;
  // (km/h, kN), in rising order of speed; linear between, the last value
  // beyond the last speed.
  std::vector<std::pair<double, double>> tractive_effort = {{0, 240},   {54, 240},   {60, 216}, {80, 162}, {100, 129.6},
                                                            {120, 108}, {140, 92.6}, {160, 81}, {180, 72}, {200, 64.8}};
  // Running resistance A + B v + C v², kN with v in km/h.
  double resistance_a_kn = 6.9;
  double resistance_b_kn = 0.05;
  double resistance_c_kn = 0.00085;
  double rotating_mass_factor = 0.06;  // the rotating parts add this share of the mass to inertia
  double brake_fraction = 1.0;         // share of the full service brake the driver uses
  double dwell_s = 60.0;               // at a stop, unless the stop says otherwise
  // Seconds at the stop of a station number, instead of dwell_s (a
  // published timetable's dwell at each stop).
  std::map<int, double> dwell_by_station_s;
  // Station numbers (1 = the first station line) where the train stops;
  // unset: decided from the scenario.
  std::optional<std::vector<int>> stops;
  // Braked-mass percentage to use instead of the scenario's.
  std::optional<double> braked_mass_percent;

  // Of the train as it runs, with `scenario_cars` when the train file does
  // not set the number of cars.
  int car_count(int scenario_cars) const { return cars > 0 ? cars : scenario_cars; }
  double mass_kg(int scenario_cars) const;
  double length_m(int scenario_cars) const;
  // Tractive effort at the rim (N) at v (m/s), before the adhesion limit.
  double tractive_effort_n(double v) const;
  // Running resistance (N) at v (m/s).
  double resistance_n(double v) const;
};

// A train file's text (JSON). Members left out keep the defaults.
TrainModel parse_train_file(const std::string& text);

// A sentence for each member of a train file's text that no train has (a
// misspelt "car" leaves the scenario's number of cars), naming the nearest
// member there is. Nothing for a text that is no JSON object.
std::vector<std::string> unknown_train_members(const std::string& text);

// Coefficient of adhesion on dry rail at v (m/s), before the scenario's
// adhesion profile scales it.
double dry_adhesion(double v);

}  // namespace sb

#include "railway/train_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(TrainFile, MembersLeftOutKeepTheDefaults) {
  const TrainModel t = parse_train_file(R"({"name": "test", "car_mass_t": 40, "tractive_effort": [[0, 300], [100, 150]],
                                            "resistance": {"a_kn": 5}, "stops": [3, 7], "dwell_s": 45,
                                            "dwell_by_station_s": {"7": 120}})");
  const TrainModel d;
  EXPECT_FALSE(t.defaults);
  EXPECT_EQ(t.name, "test");
  EXPECT_EQ(t.car_mass_t, 40);
  EXPECT_EQ(t.traction_mass_t, d.traction_mass_t);
  EXPECT_EQ(t.resistance_a_kn, 5);
  EXPECT_EQ(t.resistance_c_kn, d.resistance_c_kn);
  ASSERT_TRUE(t.stops);
  EXPECT_EQ(*t.stops, (std::vector<int>{3, 7}));
  EXPECT_EQ(t.dwell_s, 45);
  EXPECT_EQ(t.dwell_by_station_s, (std::map<int, double>{{7, 120}}));
  // The table is read linearly between its rows and held past its last.
  EXPECT_NEAR(t.tractive_effort_n(50 / 3.6), 225000, 1e-6);
  EXPECT_NEAR(t.tractive_effort_n(150 / 3.6), 150000, 1e-6);
  EXPECT_EQ(t.mass_kg(10), 1000.0 * (d.traction_mass_t + 400));
}

TEST(TrainFile, AFileThatCannotBeUsedIsRefusedNamingWhy) {
  struct Case {
    const char* text;
    const char* said;
  };
  const Case cases[] = {
      {"{", "not JSON"},
      {"[1, 2]", "top level"},
      {R"({"car_mass_t": "heavy"})", "'car_mass_t' is not a number"},
      {R"({"max_speed_kmh": 0})", "'max_speed_kmh' must lie between"},
      {R"({"tractive_effort": [[0, 200], [0, 100]]})", "must rise"},
      {R"({"tractive_effort": [[0, -5]]})", "out of range"},
      {R"({"tractive_effort": []})", "pairs"},
      {R"({"stops": [0]})", "station numbers"},
      {R"({"resistance": 3})", "'resistance'"},
      // Beyond the range of a double: refused with the member, not a crash.
      {R"({"max_speed_kmh": 1e400})", "'max_speed_kmh' holds a number too large"},
      {R"({"resistance": {"a_kn": -1e999}})", "'a_kn' holds a number too large"},
      {R"({"tractive_effort": [[0, 200], [1e400, 100]]})", "'tractive_effort' holds a number too large"},
      {"1e400", "a number too large"},
      {R"({"cars": 1e300})", "'cars' must lie between"},
      {R"({"stops": [18446744073709551615]})", "station numbers"},
      {R"({"dwell_by_station_s": [45]})", "must map station numbers to seconds"},
      {R"({"dwell_by_station_s": {"x": 45}})", "must map station numbers to seconds"},
      {R"({"dwell_by_station_s": {"0": 45}})", "must map station numbers to seconds"},
      {R"({"dwell_by_station_s": {"3": -1}})", "outside 0 .. 86400 s"},
  };
  for (const Case& c : cases) {
    try {
      parse_train_file(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const TrainFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

TEST(TrainModel, AdhesionFallsWithSpeedFromAThirdAtAStart) {
  EXPECT_NEAR(dry_adhesion(0), 0.161 + 7.5 / 44, 1e-12);
  EXPECT_GT(dry_adhesion(10), dry_adhesion(50));
}

TEST(TrainFile, MembersNoTrainHasAreNamedWithTheNearestOne) {
  const struct {
    const char* text;
    std::vector<std::string> said;
  } cases[] = {
      {R"({"car": 8})", {"'car' is no member of a train file and is ignored; did you mean 'cars'?"}},
      {R"({"cars": 8, "resistance": {"a_kN": 5, "d_kn": 1}})",
       {"'a_kN' in 'resistance' is no member of a train file and is ignored; did you mean 'a_kn'?",
        "'d_kn' in 'resistance' is no member of a train file and is ignored; did you mean 'a_kn'?"}},
      {R"({"colour": "red"})", {"'colour' is no member of a train file and is ignored"}},
      {R"({"name": "x", "cars": 8, "dwell_s": 30})", {}},
      {"not json", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(unknown_train_members(c.text), c.said) << c.text;
}

}  // namespace
}  // namespace sb

#include "decode/compiled_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "author/decompile_check.h"
#include "compile/check_codes.h"
#include "compile/compiled_files.h"
#include "decode/cell_description.h"
#include "decode/compiled_bytes.h"
#include "decode/compiled_values.h"
#include "decode/plan_summary.h"
#include "model/memory_files.h"
#include "model/numeric.h"
#include "support/dense_descriptions.h"
#include "support/embedded_compile.h"
#include "support/random_descriptions.h"

namespace sb {
namespace {

// A complete small scenario (route length 0: 141 cells, 7001 plan metres)
// with a station, a signal, a speed board, the marks and the check codes, a
// quarter circle in the plan and a 20-character station name.
ScenarioModel small_scenario() {
  ScenarioModel m;
  m.RouteName = "R";
  m.TrainCode = "T";
  m.ProfileWanted = 1;
  m.allocate_track(0);
  m.ScenarioHeader[85].name = "R";
  m.ScenarioHeader[86].name = "T";
  m.ScenarioHeader[84].areaEnd = 0;
  StationEntry& st = m.ScenarioHeader[1];
  st.kind = 2;
  st.areaStart = -450;
  st.areaEnd = 450;
  st.name = "STATION WITH 20 CHRS";
  st.timeOfDay = 51180;
  m.ScenarioHeader[80].name = "(board)";
  m.cell(57) = TrackCell{1, 43, 11, 0, 4, 0, 0, 0, 0, 0, 0};
  m.cell(41) = TrackCell{6, 2800, 3000, 3005, 21, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i + 3 < m.TrackArray.size(); ++i) {
    m.TrackArray[i].speedLimit = i < 40 ? 19 : 30;
    m.TrackArray[i].gradient = 107;
    m.TrackArray[i].adhesion = 90;
  }
  // Straight to metre 1000, then a left turn of 0.001 rad a metre through
  // about a quarter circle, then straight on.
  TrackPlan& plan = m.ProfileTable;
  plan.start();
  plan.extend_straight(1000);
  plan.extend_curved(1000 + 1571, -0.001);
  plan.extend_straight(m.ExtendedLength - 2);
  m.ScenarioHeader[85].set1a = 610;
  m.ScenarioHeader[85].timeOfDay = codice_gara_st(m);
  m.cell(1).value1 = 5121;
  m.cell(1).value2 = codice_gara_og(m);
  return m;
}

const CompiledNames kNames{"R_linea.dat", "R_T.sim", "R_T.dat"};

// The model's plan as a table of points, as a reader of the file sees it.
PlanTable points_of(const TrackPlan& plan) {
  PlanTable table;
  table.allocate(plan.last_metre());
  for (std::int32_t metre = 0; metre < 2; ++metre) {
    for (int c = 0; c < 2; ++c) {
      const TaggedValue v = plan.get(metre, c);
      if (v.tag == ValueTag::Int16) table.set_int16(metre, c, static_cast<std::int16_t>(v.value));
    }
  }
  std::int32_t metre = 2;
  plan.integrate([&](double x, double y) {
    table.set_float(metre, 0, x);
    table.set_float(metre, 1, y);
    ++metre;
  });
  return table;
}

// The profile file of any table of points: the x part, then the y part.
std::string profile_bytes(const PlanTable& table) {
  std::string bytes;
  auto put = [&bytes](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (int c = 0; c < 2; ++c) {
    for (std::int32_t metre = 0; metre <= table.last_metre(); ++metre) {
      const TaggedValue v = table.get(metre, c);
      put(static_cast<std::uint16_t>(v.tag), 2);
      if (v.tag == ValueTag::Int16) put(static_cast<std::uint16_t>(static_cast<std::int16_t>(v.value)), 2);
      if (v.tag == ValueTag::Float64) put(std::bit_cast<std::uint64_t>(v.value), 8);
    }
  }
  return bytes;
}

TEST(CompiledReader, ReadsBackEveryValueTheWriterWrote) {
  const ScenarioModel m = small_scenario();
  MemoryFiles files;
  write_compiled_files(m, files);
  const CompiledScenario s = read_compiled(files, kNames);
  EXPECT_TRUE(s.valid()) << s.findings.front().message;
  ASSERT_TRUE(s.header && s.track && s.plan);
  EXPECT_EQ(s.header->records, 87);
  EXPECT_EQ(s.header->entries[1].name, "STATION WITH 20 CHRS");
  EXPECT_EQ(s.header->entries[1].areaStart, -450);
  EXPECT_EQ(s.header->entries[1].timeOfDay, 51180);
  EXPECT_EQ(s.header->offsets[2], 34u + 54u);  // a 20-character name makes record 1 54 bytes
  EXPECT_EQ(s.header->entries[85].timeOfDay, m.ScenarioHeader[85].timeOfDay);
  ASSERT_EQ(s.track->size(), 141u);
  EXPECT_EQ((*s.track)[57].value4, 4);
  EXPECT_EQ((*s.track)[1].value2, m.TrackArray[1].value2);
  const PlanTable written = points_of(m.ProfileTable);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(s.plan->tags(c), written.tags(c));
    EXPECT_EQ(s.plan->column(c), written.column(c));
  }
}

TEST(CompiledReader, ProfileGapsStayEmptyAndAreNoFault) {
  const ScenarioModel m = small_scenario();
  MemoryFiles files;
  write_compiled_files(m, files);
  // A file from a reader that gave up early: metres unset, 0 and 1 included.
  PlanTable gaps = points_of(m.ProfileTable);
  for (std::int32_t metre = 0; metre < 3000; ++metre) {
    gaps.tags(0)[static_cast<std::size_t>(metre)] = ValueTag::Empty;
    gaps.tags(1)[static_cast<std::size_t>(metre)] = ValueTag::Empty;
  }
  files.files["R_linea.dat"] = profile_bytes(gaps);
  const CompiledScenario s = read_compiled(files, kNames);
  EXPECT_TRUE(s.valid());
  const PlanSummary p = summarise_plan(*s.plan);
  EXPECT_EQ(p.first_metre, 3000);
  EXPECT_EQ(p.last_metre, 6998);
}

// The header and track of a compiled set, decoded and checked as inspect
// checks them.
std::vector<Finding> findings_of(const std::string& header, const std::string& track) {
  CompiledFileBytes bytes;
  bytes.header = header;
  bytes.track = track;
  return decode_header_and_track(CompiledNames{"", "H", "T"}, bytes).findings;
}

std::string listed(const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) out += "\n  " + f.file + " @" + std::to_string(f.offset) + ": " + f.message;
  return out;
}

// Whatever a compile writes, finished or stopped on an error, holds no
// finding: the embedded scenario and sets from both generators.
TEST(CompiledValues, EverySetACompileWritesIsValid) {
  testing::EmbeddedCompile embedded = testing::compile_embedded_scenario();
  EXPECT_EQ(listed(findings_of(embedded.files.files["ORSEA_MONTELBA_RX17.sim"],
                               embedded.files.files["ORSEA_MONTELBA_RX17.dat"])),
            "");
  int sets = 0, with_error = 0;
  for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
    for (const testing::RandomDescriptions& d :
         {testing::random_descriptions(seed), testing::dense_descriptions(seed)}) {
      const MemoryCompile m = compile_in_memory({d.line, d.service}, "R", "T", false);
      if (!m.failure.empty()) continue;
      ++sets;
      with_error += m.error_code != 0 ? 1 : 0;
      EXPECT_EQ(listed(findings_of(m.header, m.track)), "") << "seed " << seed << ", error " << m.error_code;
    }
  }
  EXPECT_GT(sets, 1900);
  EXPECT_GT(with_error, 0);  // sets of compiles stopped by an error are among them
}

// One byte changed in the embedded scenario's set: each a value no compile
// writes, reported where it lies.
TEST(CompiledValues, ASingleChangedByteIsAFinding) {
  testing::EmbeddedCompile embedded = testing::compile_embedded_scenario();
  const std::string header = embedded.files.files["ORSEA_MONTELBA_RX17.sim"];
  const std::string track = embedded.files.files["ORSEA_MONTELBA_RX17.dat"];
  std::vector<Finding> none;
  const DecodedHeader h = decode_header(header, "H", none);
  const int last = last_station_entry(h);
  ASSERT_EQ(last, 14);
  const auto at = [&h](int k) { return h.offsets[static_cast<std::size_t>(k)]; };
  const auto after_name = [&h, &at](int k) { return at(k) + 16 + h.entries[static_cast<std::size_t>(k)].name.size(); };
  const auto to = [](const std::string& bytes, std::size_t offset, int value) {
    return static_cast<unsigned char>(bytes[offset]) ^ value;
  };
  // The end cell of station 2 and a board's cell.
  const std::vector<TrackCell> cells = decode_track(track, "T", none);
  const std::size_t end2 = static_cast<std::size_t>(nearest(h.entries[2].areaEnd / 50.0 - 1.0));
  std::size_t board = 0;
  while (cells[board].kind != 14) ++board;
  std::size_t empty = 2;
  while (cells[empty].kind != 0) ++empty;
  struct Case {
    const char* what;
    bool in_header;
    std::size_t offset;
    int mask;  // the byte is XORed with it
    std::size_t reported;
    const char* message;
  } cases[] = {
      {"a 15th station far before the start", true, at(15) + 12, 0xFF, at(15) + 9,
       "the station in record 15 stands at -16777216 m, before the route's start"},
      {"a 15th station off the 50 m steps", true, at(15) + 9, 7, at(15) + 9, "stands at 7 m, not on a 50 m step"},
      {"a 15th station past the track's end", true, at(15) + 11, 25, at(15) + 9,
       "stands at 1638400 m, past the last place a station can have on this track (95200 m)"},
      {"a station far beyond the others", true, at(30) + 13, 1, at(15),
       "record 15 lies among the stations (records 1 to 30) but holds none"},
      {"a value in record 0", true, 2, 1, 1, "record 0 holds 256 in a field that a compile leaves at 0"},
      {"a station's area moved", true, at(3) + 1, 1, at(3) + 1, "has the area"},
      {"the first station's fifth value", true, after_name(1) + 13, 1, after_name(1) + 13,
       "keeps its fifth value (1), which a compile clears for the first station"},
      {"a comma in a station's name", true, at(2) + 16, to(header, at(2) + 16, ','), at(2) + 16,
       "the name holds a comma"},
      {"a value in the train's record", true, at(84) + 13, 1, at(84) + 13, "record 84 holds 1 in a field"},
      {"repetition codes", true, at(86) + 9, to(header, at(86) + 9, 5), at(86) + 9,
       "record 86 gives 5 signal repetition codes"},
      {"a station end without its station", false, end2 * 15 + 1, to(track, end2 * 15 + 1, 40), end2 * 15 + 1,
       "marks the end of a station in header entry 40, which holds no station"},
      {"a station end cleared", false, end2 * 15, 10, end2 * 15,
       "should mark the end of the station in header record 2"},
      {"a value where nothing stands", false, empty * 15 + 6, 1, empty * 15 + 1,
       "holds values, but nothing that has values stands there (kind 0)"},
      {"a signal time where nothing stands", false, empty * 15 + 9, 1, empty * 15 + 1, "holds values"},
      {"a board pointing at a station", false, board * 15 + 1, to(track, board * 15 + 1, 3), board * 15 + 1,
       "shows the board text of header entry 3, which holds a station"},
  };
  for (const Case& c : cases) {
    std::string changed = c.in_header ? header : track;
    changed[c.offset] = static_cast<char>(changed[c.offset] ^ c.mask);
    const auto findings = c.in_header ? findings_of(changed, track) : findings_of(header, changed);
    bool found = false;
    for (const Finding& f : findings) {
      found = found || (f.offset == c.reported && f.message.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << c.what << listed(findings);
  }
}

// Stations read to their end keep 350 m between their areas; only the last
// one, where a compile stopped, may break the rule.
TEST(CompiledValues, StationsCloserThanARefusedOneAreAFinding) {
  ScenarioModel m = small_scenario();
  m.cell(8) = TrackCell{10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // the first station's end
  StationEntry second = m.ScenarioHeader[1];
  second.name = "SECOND";
  second.position = 1000;
  second.areaStart = 700;  // 250 m after the first area's end
  second.areaEnd = 1300;
  m.ScenarioHeader[2] = second;
  MemoryFiles files;
  write_compiled_files(m, files);
  EXPECT_EQ(listed(findings_of(files.files["R_T.sim"], files.files["R_T.dat"])), "");
  // A third station makes the second one read to its end.
  StationEntry third = second;
  third.position = 3000;
  third.areaStart = 2700;
  third.areaEnd = 3300;
  m.ScenarioHeader[3] = third;
  m.cell(nearest(1300 / 50.0 - 1.0)) = TrackCell{10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  files.files.clear();
  write_compiled_files(m, files);
  EXPECT_NE(listed(findings_of(files.files["R_T.sim"], files.files["R_T.dat"]))
                .find("record 2 starts its area at 700 m, less than 350 m after the area of record 1 ends (450 m)"),
            std::string::npos);
}

TEST(PlanSummary, MeasuresLengthBoxAndTurning) {
  const ScenarioModel m = small_scenario();
  const PlanSummary p = summarise_plan(points_of(m.ProfileTable));
  EXPECT_EQ(p.points, 6999u);
  // Steps are not renormalised: each curved metre lengthens the step vector
  // by a factor sqrt(1 + k^2), so the plan comes out about 4 m long.
  EXPECT_NEAR(p.length, 7002.0, 1.0);
  EXPECT_NEAR(p.net_turning, 90.0, 0.1);  // one left quarter circle
  EXPECT_NEAR(p.absolute_turning, 90.0, 0.1);
  EXPECT_NEAR(p.max_y, 2000.0, 1.0);
  EXPECT_LT(p.min_x, -1000.0);
}

TEST(PlanSummary, ThinningKeepsEndsAndBoundsThePointCount) {
  const ScenarioModel m = small_scenario();
  const auto pieces = thin_plan(points_of(m.ProfileTable), 100);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_LE(pieces[0].size(), 102u);
  EXPECT_EQ(pieces[0].front().metre, 0);
  EXPECT_EQ(pieces[0].back().metre, 6998);
}

TEST(CellDescription, DecodesSignalsAndSpeedBoards) {
  const ScenarioModel m = small_scenario();
  const auto text_of = [](const std::vector<CellField>& f, const std::string& label) {
    for (const auto& x : f) {
      if (x.label == label) {
        if (const auto* n = std::get_if<std::int64_t>(&x.value)) return std::to_string(*n);
        return std::get<std::string>(x.value);
      }
    }
    return std::string("(none)");
  };
  const auto signal = describe_cell(m.TrackArray[57], nullptr, 0);
  EXPECT_EQ(text_of(signal, "first group"), "4 1 0");
  EXPECT_EQ(text_of(signal, "second group"), "3 1 0");
  EXPECT_EQ(text_of(signal, "first code"), "1");
  EXPECT_EQ(text_of(signal, "second code"), "1");
  const auto boards = describe_cell(m.TrackArray[41], nullptr, 0);
  EXPECT_EQ(text_of(boards, "first side km/h"), "140 150 150");
  EXPECT_EQ(text_of(boards, "second side km/h"), "0 0 25");
  EXPECT_EQ(text_of(boards, "first side stripes"), "2");
  EXPECT_EQ(text_of(boards, "second side stripes"), "1");
  EXPECT_EQ(object_position(1, 57), 2800);
}

TEST(CellDescription, PropertyRunsCoverTheirMetres) {
  const ScenarioModel m = small_scenario();
  const auto runs = property_runs(m.TrackArray, CellProperty::SpeedLimit);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].value, 95);
  EXPECT_EQ(runs[0].to_metre(), 2000);
  EXPECT_EQ(runs[1].value, 150);
  EXPECT_EQ(runs[1].from_metre(), 2000);
  EXPECT_EQ(runs[2].value, 0);  // the last three cells
  EXPECT_EQ(clock_text(51180), "14:13:00");
}

}  // namespace
}  // namespace sb

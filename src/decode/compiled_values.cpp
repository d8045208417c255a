#include "decode/compiled_values.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "decode/header_values.h"
#include "model/numeric.h"

namespace sb {

namespace {

// The station reader's rules, as it applies them before it moves on.
constexpr std::int64_t kStationStep = 50;      // positions on 50 m steps
constexpr std::int64_t kTrackSlack = 800;      // (position + 800) / 50 at most the last cell
constexpr std::int64_t kStationSpacing = 350;  // between one area's end and the next one's start
constexpr std::int64_t kLengthStep = 100;      // area lengths in steps of 100 m
constexpr std::int64_t kShortArea = 600;       // below this the fifth value is cleared
constexpr int kFirstUnmarkedKind = 25;         // no end cell on the track from this kind up

std::string str(std::int64_t v) { return std::to_string(v); }

void add(std::vector<Finding>& findings, const std::string& file, std::size_t offset, std::string message) {
  findings.push_back(Finding{file, offset, std::move(message)});
}

std::string record(int k) { return "record " + str(k); }

// The numeric fields of a record with their offsets: before the name from the
// record's start, after it from the name's end.
struct NumericField {
  bool after_name;
  std::size_t offset;
  std::int64_t value;
};
enum Field {
  kKind,
  kAreaStart,
  kAreaEnd,
  kPosition,
  kFlag1,
  kSet1a,
  kSet1b,
  kSet2a,
  kSet2b,
  kSet2c,
  kSet1c,
  kExtra,
  kFlag3,
  kFlag2,
  kTimeOfDay,
  kFieldCount
};

std::array<NumericField, kFieldCount> numeric_fields(const StationEntry& e) {
  return {{{false, 0, e.kind},
           {false, 1, e.areaStart},
           {false, 5, e.areaEnd},
           {false, 9, e.position},
           {false, 13, e.flag1},
           {true, 0, e.set1a},
           {true, 2, e.set1b},
           {true, 4, e.set2a},
           {true, 6, e.set2b},
           {true, 8, e.set2c},
           {true, 10, e.set1c},
           {true, 11, e.extra},
           {true, 12, e.flag3},
           {true, 13, e.flag2},
           {true, 14, e.timeOfDay}}};
}

std::size_t field_offset(const DecodedHeader& h, int k, Field f) {
  const NumericField n = numeric_fields(h.entries[static_cast<std::size_t>(k)])[f];
  const std::size_t start = h.offsets[static_cast<std::size_t>(k)];
  return start + n.offset + (n.after_name ? 16 + h.entries[static_cast<std::size_t>(k)].name.size() : 0);
}

// Entries that hold only some fields: every other one must be 0, and the
// name empty unless `named`.
void check_only(const DecodedHeader& h, int k, std::initializer_list<Field> used, bool named, const std::string& file,
                std::vector<Finding>& findings) {
  const StationEntry& e = h.entries[static_cast<std::size_t>(k)];
  const auto fields = numeric_fields(e);
  for (int f = 0; f < kFieldCount; ++f) {
    if (fields[static_cast<std::size_t>(f)].value == 0) continue;
    if (std::find(used.begin(), used.end(), static_cast<Field>(f)) != used.end()) continue;
    add(findings, file, field_offset(h, k, static_cast<Field>(f)),
        record(k) + " holds " + str(fields[static_cast<std::size_t>(f)].value) +
            " in a field that a compile leaves at 0");
  }
  if (!named && !e.name.empty()) {
    add(findings, file, h.offsets[static_cast<std::size_t>(k)] + 16,
        record(k) + " holds the name \"" + e.name + "\" where a compile writes none");
  }
}

// A name read from a description field: no comma or line end inside, no
// blank at either end (the reader drops those).
void check_name(const DecodedHeader& h, int k, const std::string& file, std::vector<Finding>& findings) {
  const std::string& name = h.entries[static_cast<std::size_t>(k)].name;
  const std::size_t at = h.offsets[static_cast<std::size_t>(k)] + 16;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool blank_end = (c == ' ' || c == '\t') && (i == 0 || i + 1 == name.size());
    if (c == ',' || c == '\r' || c == '\n' || blank_end) {
      const char* what = c == ',' ? "a comma" : blank_end ? "a blank at its end" : "a line break";
      add(findings, file, at + i, record(k) + ": the name holds " + what + ", which no description gives a name");
      return;
    }
  }
}

// The station's position as the reader accepts it: 0 or more, on a 50 m
// step, far enough from the track's end. False (reported) when it is not.
bool check_station_position(const DecodedHeader& h, int k, const std::string& file, std::vector<Finding>& findings) {
  const std::int64_t p = h.entries[static_cast<std::size_t>(k)].position;
  const std::size_t at = field_offset(h, k, kPosition);
  const std::string who = "the station in " + record(k) + " stands at " + str(p) + " m";
  if (p < 0) {
    add(findings, file, at, who + ", before the route's start");
    return false;
  }
  if (p % kStationStep != 0) {
    add(findings, file, at, who + ", not on a 50 m step");
    return false;
  }
  const std::int32_t length = h.entries[84].areaEnd;
  if (length >= 0 && length <= kMaxRouteLength) {
    const std::int64_t upper = track_upper_index(length + kTrackBeyondRoute);
    if (static_cast<double>(p + kTrackSlack) / 50.0 > static_cast<double>(upper)) {
      add(findings, file, at,
          who + ", past the last place a station can have on this track (" + str(upper * 50 - kTrackSlack) + " m)");
      return false;
    }
  }
  return true;
}

// The area and the two flags follow from the position, the kind and the
// length on the station line (a multiple of 100 m, not stored): kinds 5 and
// 6 end 150 m past the position, kinds 7 and 8 reach the length both ways,
// the rest are centred, 50 m longer at the end with the third flag (the
// first station keeps the 50 m but loses the flag).
void check_station_area(const DecodedHeader& h, int k, const std::string& file, std::vector<Finding>& findings) {
  const StationEntry& e = h.entries[static_cast<std::size_t>(k)];
  const std::int64_t p = e.position, start = e.areaStart, end = e.areaEnd;
  const bool terminus = e.kind == 5 || e.kind == 6, long_kind = e.kind == 7 || e.kind == 8;
  const bool first = k == 1;
  std::int64_t length = 0;
  bool fits = false;
  if (terminus || long_kind) {
    length = p - start;
    fits = length % kLengthStep == 0 && end == (terminus ? p + 150 : p + length);
  } else {
    const std::int64_t half = p - start;
    length = 2 * half;
    const std::int64_t plain = p + half, longer = plain + kStationStep;
    fits =
        half % kStationStep == 0 && (first ? (end == plain || end == longer) : end == (e.flag3 != 0 ? longer : plain));
  }
  if (!fits) {
    add(findings, file, field_offset(h, k, kAreaStart),
        "the station in " + record(k) + " (kind " + str(e.kind) + ", at " + str(p) + " m) has the area " + str(start) +
            " .. " + str(end) + " m, which a compile does not lay out for it");
    return;
  }
  if (e.flag3 != 0 && (first || terminus || long_kind)) {
    add(findings, file, field_offset(h, k, kFlag3),
        "the station in " + record(k) + " keeps its sixth value (" + str(e.flag3) + "), which a compile clears " +
            (first ? "for the first station" : "for its kind"));
  }
  if (e.flag2 != 0 && (first || length < kShortArea)) {
    add(findings, file, field_offset(h, k, kFlag2),
        "the station in " + record(k) + " keeps its fifth value (" + str(e.flag2) + "), which a compile clears " +
            (first ? "for the first station" : "for an area shorter than 600 m"));
  }
}

// The reader refuses a station whose area starts less than 350 m after the
// end of the one before.
void check_station_spacing(const DecodedHeader& h, int k, const std::string& file, std::vector<Finding>& findings) {
  const StationEntry& e = h.entries[static_cast<std::size_t>(k)];
  const StationEntry& before = h.entries[static_cast<std::size_t>(k - 1)];
  if (std::int64_t{e.areaStart} - kStationSpacing < before.areaEnd) {
    add(findings, file, field_offset(h, k, kAreaStart),
        "the station in " + record(k) + " starts its area at " + str(e.areaStart) +
            " m, less than 350 m after the area of " + record(k - 1) + " ends (" + str(before.areaEnd) + " m)");
  }
}

// Entries 1 up to the last station: each a station. Every one but the last
// was read to its end; the last may be where a compile stopped on an error,
// so only what was stored is judged.
void check_stations(const DecodedHeader& h, int last, const std::string& file, std::vector<Finding>& findings) {
  for (int k = 1; k <= last; ++k) {
    const StationEntry& e = h.entries[static_cast<std::size_t>(k)];
    const bool finished = k < last;
    if (!holds_station_values(e)) {
      add(findings, file, h.offsets[static_cast<std::size_t>(k)],
          record(k) + " lies among the stations (records 1 to " + str(last) + ") but holds none");
      continue;
    }
    check_name(h, k, file, findings);
    if (!check_station_position(h, k, file, findings)) continue;
    if (finished || e.areaStart != 0 || e.areaEnd != 0) check_station_area(h, k, file, findings);
    if (finished && k > 1) check_station_spacing(h, k, file, findings);
  }
}

}  // namespace

int last_station_entry(const DecodedHeader& h) {
  for (int k = 80; k >= 1; --k) {
    if (holds_station_values(h.entries[static_cast<std::size_t>(k)])) return k;
  }
  return 0;
}

void check_header_values(const DecodedHeader& h, const std::string& file, std::vector<Finding>& findings) {
  check_only(h, 0, {}, false, file, findings);
  const int last = last_station_entry(h);
  check_stations(h, last, file, findings);
  for (int k = last + 1; k <= 80; ++k) check_name(h, k, file, findings);  // board texts
  for (int k = 81; k <= 84; ++k) check_only(h, k, {kAreaStart, kAreaEnd, kPosition}, false, file, findings);
  check_only(h, 85, {kAreaStart, kAreaEnd, kPosition, kSet1a, kTimeOfDay}, true, file, findings);
  check_only(h, 86, {kAreaStart, kAreaEnd, kPosition, kSet1a, kSet2a, kSet2b, kSet2c}, true, file, findings);
  // The repetition stretch has 4 or 9 codes, or none. (A second repetition
  // line that stops on an error can leave the first one's count beside its
  // own stretch, so the stretch itself is not judged.)
  const std::int32_t codes = h.entries[86].position;
  if (codes != 0 && codes != 4 && codes != 9) {
    add(findings, file, field_offset(h, 86, kPosition),
        "record 86 gives " + str(codes) + " signal repetition codes; a compile writes 4, 9 or 0");
  }
}

void check_station_end_cells(const DecodedHeader& h, const std::vector<TrackCell>& cells, const std::string& file,
                             std::vector<Finding>& findings) {
  const int last = last_station_entry(h);
  for (int k = 1; k < last; ++k) {
    const StationEntry& e = h.entries[static_cast<std::size_t>(k)];
    if (e.kind >= kFirstUnmarkedKind || !holds_station_values(e)) continue;
    const double marker = e.areaEnd / 50.0 - 1.0;
    if (marker <= 1.0 || marker > static_cast<double>(cells.size())) continue;  // the header's own findings say why
    const auto cell = static_cast<std::size_t>(nearest(marker));
    if (cell >= cells.size()) continue;
    const TrackCell& c = cells[cell];
    if (c.kind != 10 || c.value1 < k || c.value1 > last) {
      add(findings, file, cell * kTrackRecordSize,
          "cell " + str(static_cast<std::int64_t>(cell)) + " should mark the end of the station in header record " +
              str(k) + " (its area ends at " + str(e.areaEnd) + " m)");
    }
  }
}

}  // namespace sb

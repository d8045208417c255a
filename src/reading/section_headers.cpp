#include "reading/section_headers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "reading/text_match.h"

namespace sb {

namespace {

constexpr std::array<std::string_view, 7> kLineHeaders = {"generale", "curve",       "pendenze", "montagne",
                                                          "cartelli", "indicazioni", "fine"};
constexpr std::array<std::string_view, 8> kServiceHeaders = {"generale",      "aderenze", "vel_limite", "stazioni",
                                                             "rallentamenti", "segnali",  "codici",     "fine"};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

template <class Headers>
bool holds(const Headers& headers, std::string_view name) {
  return std::find(headers.begin(), headers.end(), name) != headers.end();
}

// Fewest edits (insert, delete, replace, swap of neighbours) from a to b.
std::size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string bracketed(std::string_view name) { return "[" + std::string(name) + "]"; }

std::string_view description_name(DescriptionSide side) {
  return side == DescriptionSide::Line ? "line description" : "service description";
}

DescriptionSide other(DescriptionSide side) {
  return side == DescriptionSide::Line ? DescriptionSide::Service : DescriptionSide::Line;
}

// "'[curve]', '[pendenze]' ... and '[fine]'".
std::string header_list(DescriptionSide side) {
  std::string s;
  const auto add = [&](const auto& headers) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
      if (i > 0) s += i + 1 == headers.size() ? " and " : ", ";
      s += "'" + bracketed(headers[i]) + "'";
    }
  };
  if (side == DescriptionSide::Line) {
    add(kLineHeaders);
  } else {
    add(kServiceHeaders);
  }
  return s;
}

// The end of a warning about a header: the header meant, or the list.
std::string proposal(const HeaderLook& look, DescriptionSide side) {
  if (look.nearest.empty()) return "the " + std::string(description_name(side)) + "'s headers are " + header_list(side);
  return "did you mean '" + look.nearest + "'?";
}

}  // namespace

std::string count_of_lines(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

std::string lines_not_read(int n, std::string_view which) {
  return "the " + count_of_lines(n) + " " + std::string(which) + (n == 1 ? " is" : " are") + " not read";
}

std::optional<HeaderLook> look_as_header(DescriptionSide side, std::string_view field) {
  const std::string_view text = trimmed(field);
  if (text.empty() || text.size() > 40) return std::nullopt;
  const bool opens = text.front() == '[';
  const bool closes = text.back() == ']';
  // Every field of an entry comes by here: most are ruled out before any copy.
  constexpr std::size_t kLongestName = 13;  // "rallentamenti"
  if (!opens && !closes && text.size() > kLongestName) return std::nullopt;
  std::string_view inner = text.substr(opens ? 1 : 0, text.size() - (opens ? 1 : 0) - (closes ? 1 : 0));
  const std::string name = ascii_lower(trimmed(inner));
  const bool own = side == DescriptionSide::Line ? holds(kLineHeaders, name) : holds(kServiceHeaders, name);
  const bool others = side == DescriptionSide::Line ? holds(kServiceHeaders, name) : holds(kLineHeaders, name);
  if (!opens && !closes && !own && !others) return std::nullopt;
  HeaderLook look;
  if (own || others) {
    look.nearest = bracketed(name);
    look.other_description = !own;
    look.as_written = opens && closes;
    return look;
  }
  // The closest name, this description's first when two are as close.
  std::size_t best = 0;
  const auto consider = [&](const auto& headers, bool of_other) {
    for (std::string_view h : headers) {
      const std::size_t d = distance(name, h);
      if (d > (h.size() <= 5 ? 1u : 2u)) continue;
      if (look.nearest.empty() || d < best) {
        best = d;
        look.nearest = bracketed(h);
        look.other_description = of_other;
      }
    }
  };
  if (side == DescriptionSide::Line) {
    consider(kLineHeaders, false);
    consider(kServiceHeaders, true);
  } else {
    consider(kServiceHeaders, false);
    consider(kLineHeaders, true);
  }
  return look;
}

void SectionWatch::warn(const std::string& message, const SourcePlace& where) {
  record_warning(model_, message, where);
}

void SectionWatch::preamble_field(const std::string& field, const SourcePlace& where) {
  if (generale_slip_) return;
  const auto look = look_as_header(side_, field);
  if (look && look->nearest == "[generale]" && !contains_nocase(field, "[generale]")) {
    generale_slip_ = where;
    generale_slip_text_ = field;
  }
}

void SectionWatch::general_field(const std::string& field, const SourcePlace& where, bool ends_section) {
  const auto look = look_as_header(side_, field);
  if (!ends_section) {
    // Only a header written without one of its brackets lets the section run on.
    if (look && !runs_on_) runs_on_ = Pending{field, where, *look};
    return;
  }
  if (runs_on_) {
    const int unread = where.line - runs_on_->where.line - 1;
    warn("'" + runs_on_->field + "' is not a section header, so the general section runs on to '" + field +
             "' on line " + std::to_string(where.line) + ": " + lines_not_read(unread, "in between") + "; " +
             proposal(runs_on_->look, side_),
         runs_on_->where);
    runs_on_.reset();
  }
  if (look) header_out_of_place(field, where, *look);
}

void SectionWatch::free_field(const std::string& field, const SourcePlace& where) {
  const auto look = look_as_header(side_, field);
  if (!look) return;
  if (foreign_) close_foreign(where.line - 1);
  header_out_of_place(field, where, *look);
}

void SectionWatch::entry_read() {
  if (foreign_) foreign_->entries_read = true;
}

void SectionWatch::header_out_of_place(const std::string& field, const SourcePlace& where, const HeaderLook& look) {
  if (look.other_description) {
    foreign_ = Pending{field, where, look};
  } else if (!look.as_written) {
    // Here headers only guide the eye: nothing is lost, but the slip is shown.
    warn("'" + field + "' is no section header of the " + std::string(description_name(side_)) + "; " +
             proposal(look, side_),
         where);
  }
}

void SectionWatch::close_foreign(int last_unread_line) {
  const int unread = std::max(0, last_unread_line - foreign_->where.line);
  const std::string whose = std::string(description_name(other(side_)));
  std::string message = "'" + foreign_->field + "' ";
  message += foreign_->look.as_written ? "is a header of the " + whose
                                       : "looks like '" + foreign_->look.nearest + "', a header of the " + whose;
  if (unread > 0 && !foreign_->entries_read) {
    message += ": " + lines_not_read(unread, "under it") + " in the " + std::string(description_name(side_)) +
               "; move them to the " + whose;
  } else {
    message += " and has no place in the " + std::string(description_name(side_));
  }
  warn(message, foreign_->where);
  foreign_.reset();
}

void SectionWatch::finish(int last_line, const std::string& last_field) {
  // An end marker is no line that goes unread.
  if (look_as_header(side_, last_field)) --last_line;
  if (runs_on_) {
    const int unread = last_line - runs_on_->where.line;
    warn("'" + runs_on_->field + "' is not a section header, so the general section runs on to the end of the file " +
             "and " + lines_not_read(unread, "after it") + "; " + proposal(runs_on_->look, side_),
         runs_on_->where);
    runs_on_.reset();
  }
  if (foreign_) close_foreign(last_line);
}

}  // namespace sb

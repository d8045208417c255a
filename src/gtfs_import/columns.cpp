#include "gtfs_import/columns.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sb::gtfs {

namespace {

const std::string kEmpty;

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

}  // namespace

Columns::Columns(const std::string& file, const Row& header, const std::vector<std::string>& required,
                 const std::vector<std::string>& optional)
    : file_(file) {
  for (const std::vector<std::string>* names : {&required, &optional}) {
    for (const std::string& name : *names) {
      const auto it = std::find_if(header.fields.begin(), header.fields.end(),
                                   [&](const std::string& f) { return trimmed(f) == name; });
      if (it != header.fields.end()) {
        index_.emplace_back(name, static_cast<std::size_t>(it - header.fields.begin()));
      } else if (names == &required) {
        throw FeedError(file + ":" + std::to_string(header.line) + ": the header has no column '" + name +
                        "', which the feed must have");
      }
    }
  }
}

bool Columns::has(const std::string& name) const {
  return std::any_of(index_.begin(), index_.end(), [&](const auto& p) { return p.first == name; });
}

const std::string& Columns::get(const Row& row, const std::string& name) const {
  for (const auto& [n, i] : index_) {
    if (n == name) return i < row.fields.size() ? row.fields[i] : kEmpty;
  }
  return kEmpty;
}

std::string at(const std::string& file, const Row& row) { return file + ":" + std::to_string(row.line); }

std::optional<int> parse_time(const std::string& raw, const std::string& where) {
  const std::string text = trimmed(raw);
  if (text.empty()) return std::nullopt;
  const std::size_t c1 = text.find(':');
  const std::size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
  const bool shaped = c2 != std::string::npos && c1 >= 1 && c1 <= 3 && c2 - c1 == 3 && text.size() - c2 == 3;
  if (shaped) {
    const std::string_view t(text);
    const std::string_view h = t.substr(0, c1), m = t.substr(c1 + 1, 2), s = t.substr(c2 + 1, 2);
    if (digits(h) && digits(m) && digits(s) && number(m) < 60 && number(s) < 60) {
      return number(h) * 3600 + number(m) * 60 + number(s);
    }
  }
  throw FeedError(where + ": \"" + text + "\" is no time; times are written H:MM:SS, minutes and seconds under 60");
}

std::optional<long> parse_date(const std::string& raw) {
  std::string text = trimmed(raw);
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    text = text.substr(0, 4) + text.substr(5, 2) + text.substr(8);
  if (text.size() != 8 || !digits(text)) return std::nullopt;
  const int y = number(std::string_view(text).substr(0, 4));
  const int m = number(std::string_view(text).substr(4, 2));
  const int d = number(std::string_view(text).substr(6, 2));
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return std::nullopt;
  // Days from the civil date (the proleptic Gregorian calendar).
  const int yy = y - (m <= 2);
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<long>(era) * 146097 + doe - 719468;
}

int weekday(long day) {
  // 1970-01-01 was a Thursday (3 counted from Monday).
  return static_cast<int>(((day % 7) + 7 + 3) % 7);
}

long parse_int(const std::string& raw, long fallback, const std::string& where, const std::string& column) {
  const std::string text = trimmed(raw);
  if (text.empty()) return fallback;
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw FeedError(where + ": " + column + " \"" + text + "\" is no whole number");
  }
  return v;
}

}  // namespace sb::gtfs

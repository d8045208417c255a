// A count with its noun, as a person writes it: "1 finding", "2 findings".
#pragma once

#include <string>
#include <string_view>

namespace sb {

// `plural` when the noun does not take an "s" ("1 entry", "2 entries").
inline std::string counted_noun(long long n, std::string_view noun, std::string_view plural = {}) {
  std::string text = std::to_string(n) + ' ';
  if (n == 1) return text += noun;
  if (!plural.empty()) return text += plural;
  return (text += noun) += 's';
}

}  // namespace sb

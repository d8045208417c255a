// The word a slip of the keyboard was meant to be: a misspelt command,
// option or member name is answered with the nearest known one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sb {

// The candidate nearest to `typed` by edits of one letter (letter case
// aside); empty when none is near enough to be a slip.
std::string nearest_word(std::string_view typed, const std::vector<std::string>& candidates);

}  // namespace sb

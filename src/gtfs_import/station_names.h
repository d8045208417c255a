// Station names compared as people read them: letter case, accents,
// punctuation, common abbreviations and generic words ("Station", "Hbf",
// "Platform 2") make no difference.
#pragma once

#include <string>

namespace sb::gtfs {

// The key two names share when they name the same station (UTF-8 in).
std::string name_key(const std::string& utf8);

}  // namespace sb::gtfs

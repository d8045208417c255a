// `export`: the five embedded documents written into a directory.
#pragma once

#include <ostream>
#include <string>

namespace sb {

// Writes the five embedded documents into `directory`; deletes nothing. A
// document there with other content (an author's edits) is replaced only
// with `force`; without it nothing is written and the status is 2.
int run_export(const std::string& directory, bool force, std::ostream& out, std::ostream& err);

}  // namespace sb

// `run DIR`: the start-up run into a folder the user names, for a program
// installed where it cannot (or should not) write next to itself.
#pragma once

#include <ostream>
#include <string>

namespace sb {

// Writes the embedded documents into `directory` (created when missing),
// reads them back, deletes the two descriptions and writes the compiled
// files, exactly as the start-up run does next to the program. Messages go
// to `err`; the exit status is the start-up run's. A document already there
// with other content (an author's edits) is kept: nothing is written and the
// status is 2.
int run_embedded(const std::string& directory, std::ostream& err);

}  // namespace sb

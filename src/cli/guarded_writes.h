// Files a command writes over ones the author may have edited: each is
// compared with what would be written before anything is, and one whose
// content differs is replaced only when the author says so (--force).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/file_door.h"

namespace sb {

struct OutputFile {
  std::string name;   // within the directory behind the door
  std::string bytes;  // what would be written
};

enum class OutputState { New, Unchanged, Differs };

// What writing each file would do to the one at its name. A FileError when
// an existing file cannot be read.
std::vector<OutputState> compare_outputs(FileDoor& files, const std::vector<OutputFile>& outputs);

// The files whose content would change: each named on `err` after
// `command` ("scenario-builder export: "), then what to do: move them away
// and, when `forcible`, give --force. True when there are none.
bool report_changed_files(const FileDoor& files, const std::vector<OutputFile>& outputs,
                          const std::vector<OutputState>& states, const std::string& command, bool forcible,
                          std::ostream& err);

// Writes the files that are new or differ, as one set.
void write_outputs(FileDoor& files, const std::vector<OutputFile>& outputs, const std::vector<OutputState>& states);

// An import's files into `directory` (made when missing, locked while
// written) as one set, unless one of them was edited since and `force` is
// not given: then the edited ones are named and false is returned. A
// FileError when the folder cannot be used.
bool write_import(const std::string& directory, const std::vector<OutputFile>& outputs, bool force,
                  const std::string& command, std::ostream& err);

// "DIR/A, DIR/B and DIR/C": the files' paths as the messages show them.
std::string shown_files(const std::string& directory, const std::vector<OutputFile>& outputs);

// Says for each file what was done: "wrote", "replaced" or "unchanged".
void print_outcomes(const FileDoor& files, const std::vector<OutputFile>& outputs,
                    const std::vector<OutputState>& states, std::ostream& out);

bool all_new(const std::vector<OutputState>& states);

}  // namespace sb

// The five documents of the embedded scenario as the start-up run writes
// them, held in memory: what `export` and `run DIR` compare with the files
// already in a directory before they write.
#pragma once

#include <vector>

#include "cli/guarded_writes.h"

namespace sb {

// In the order the run writes them.
std::vector<OutputFile> embedded_documents();

}  // namespace sb

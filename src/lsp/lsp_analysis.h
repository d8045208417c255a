// What the language server knows about a pair of descriptions: the readers
// and the track completion run on the editor's text exactly as `compile` runs
// them on the files, and what they record is kept per description.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/scenario_model.h"
#include "model/scenario_naming.h"

namespace sb {

struct EditorFinding {
  int line = 0;    // 0-based; the description's first line when the reader gave no place
  int column = 0;  // 0-based character
  int length = 1;  // characters
  bool error = true;
  int code = 0;         // error number; 0 for warnings and errors without one
  std::string message;  // UTF-8
  // The keywords a misspelt field may have been meant to be (more than one
  // when they are equally close), and for each the field put right (UTF-8).
  std::vector<std::string> suggestions;
  std::vector<std::string> repairs;
};

struct Analysis {
  std::vector<EditorFinding> line;
  std::vector<EditorFinding> service;
  // The model as the compiled files would be written from it.
  std::shared_ptr<const ScenarioModel> model;
};

// Runs the readers (and, with a line description, the track completion) on
// cp1252 texts. Either text may be missing; the service description alone is
// read against a track of the greatest length.
Analysis analyse(const std::string* line_text, const std::string* service_text, const ScenarioNames& names);

// The field that starts at `column` (0-based) of a cp1252 line: up to the
// next comma or the line's end, trailing blanks dropped; at least 1 long.
int field_length(std::string_view line, int column);

}  // namespace sb

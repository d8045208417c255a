#include "cli/guarded_writes.h"

#include <filesystem>

#include "cli/shown_path.h"
#include "decode/compiled_reader.h"
#include "platform/directory_files.h"
#include "platform/directory_lock.h"
#include "platform/output_directory.h"

namespace sb {

std::vector<OutputState> compare_outputs(FileDoor& files, const std::vector<OutputFile>& outputs) {
  std::vector<OutputState> states;
  std::string existing;
  for (const OutputFile& f : outputs) {
    if (!files.exists(f.name)) {
      states.push_back(OutputState::New);
      continue;
    }
    read_whole_into(files, f.name, existing);
    states.push_back(existing == f.bytes ? OutputState::Unchanged : OutputState::Differs);
  }
  return states;
}

bool report_changed_files(const FileDoor& files, const std::vector<OutputFile>& outputs,
                          const std::vector<OutputState>& states, const std::string& command, bool forcible,
                          std::ostream& err) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (states[i] != OutputState::Differs) continue;
    ++changed;
    err << command << files.path_of(outputs[i].name)
        << ": holds other content than would be written (edited since?); it is kept\n";
  }
  if (changed == 0) return true;
  const char* it = changed == 1 ? "it" : "them";
  err << command << "nothing written; move " << (changed == 1 ? "that file" : "those files")
      << " away or write into another folder";
  if (forcible) err << ", or give --force to replace " << it;
  err << '\n';
  return false;
}

void write_outputs(FileDoor& files, const std::vector<OutputFile>& outputs, const std::vector<OutputState>& states) {
  FileSet set(files);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (states[i] == OutputState::Unchanged) continue;
    const std::string& bytes = outputs[i].bytes;
    files.replace(outputs[i].name, [&bytes](OutputSink& sink) { sink.write_at(0, bytes.data(), bytes.size()); });
  }
  set.commit();
}

bool write_import(const std::string& directory, const std::vector<OutputFile>& outputs, bool force,
                  const std::string& command, std::ostream& err) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  ensure_output_directory(directory);
  DirectoryFiles target(directory, separator);
  DirectoryLock lock(directory, separator);
  const std::vector<OutputState> states = compare_outputs(target, outputs);
  if (!force && !report_changed_files(target, outputs, states, command, true, err)) return false;
  write_outputs(target, outputs, states);
  return true;
}

std::string shown_files(const std::string& directory, const std::vector<OutputFile>& outputs) {
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string said;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i > 0) said += i + 1 == outputs.size() ? " and " : ", ";
    said += shown_file(directory, separator, outputs[i].name);
  }
  return said;
}

void print_outcomes(const FileDoor& files, const std::vector<OutputFile>& outputs,
                    const std::vector<OutputState>& states, std::ostream& out) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const char* done = states[i] == OutputState::New         ? "wrote "
                       : states[i] == OutputState::Unchanged ? "unchanged "
                                                             : "replaced ";
    out << done << files.path_of(outputs[i].name) << '\n';
  }
}

bool all_new(const std::vector<OutputState>& states) {
  for (OutputState s : states) {
    if (s != OutputState::New) return false;
  }
  return true;
}

}  // namespace sb

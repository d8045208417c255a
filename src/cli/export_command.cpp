#include "cli/export_command.h"

#include "cli/command_inputs.h"
#include "cli/embedded_documents.h"
#include "cli/exit_status.h"
#include "cli/guarded_writes.h"
#include "cli/shown_path.h"
#include "platform/directory_files.h"
#include "platform/directory_lock.h"
#include "platform/platform.h"

namespace sb {

namespace {

constexpr const char* kCommand = "scenario-builder export: ";

}  // namespace

int run_export(const std::string& directory, bool force, std::ostream& out, std::ostream& err) {
  if (!prepare_output(directory, err)) return kExitFailure;
  DirectoryFiles files(directory, native_platform().path_separator());
  try {
    const std::vector<OutputFile> documents = embedded_documents();
    DirectoryLock lock(directory, native_platform().path_separator());
    const std::vector<OutputState> states = compare_outputs(files, documents);
    if (!force && !report_changed_files(files, documents, states, kCommand, true, err)) {
      return kExitFailure;
    }
    write_outputs(files, documents, states);
    if (all_new(states)) {
      const char separator = native_platform().path_separator();
      out << "wrote " << shown_file(directory, separator, documents[0].name) << " and "
          << shown_file(directory, separator, documents[1].name)
          << " (and the driver's notes, slowdown order and timetable card)\n";
    } else {
      print_outcomes(files, documents, states, out);
    }
  } catch (const FileError& e) {
    err << kCommand << e.what() << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace sb

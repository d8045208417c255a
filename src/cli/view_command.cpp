#include "cli/view_command.h"

#include <algorithm>
#include <filesystem>

#include "author/view_page.h"
#include "cli/compiled_location.h"
#include "cli/compiled_route.h"
#include "cli/described_scenario.h"
#include "cli/exit_status.h"
#include "cli/page_drive.h"
#include "decode/header_values.h"
#include "documents/cp1252.h"
#include "platform/directory_files.h"
#include "platform/directory_lock.h"
#include "platform/output_directory.h"
#include "platform/utf8_paths.h"
#include "railway/route_profile.h"

namespace sb {

namespace {

// "ROUTE / TRAIN" from the header's identifiers, else the track file's name.
std::string page_title(const LocatedScenario& where, const CompiledScenario& s) {
  if (s.header && s.header->complete()) {
    const ScenarioValues v = scenario_values(s.header->entries);
    if (!v.route_name.empty()) return cp1252_to_utf8(v.route_name) + " / " + cp1252_to_utf8(v.train_code);
  }
  return cp1252_to_utf8(where.names.track);
}

// The run of the scenario's default train, for the page's speed and time
// charts and the slack per station: about 5,000 points of its curves at
// most. Empty when the files give no route to drive.
std::string simulated_run(const LocatedScenario& where) {
  try {
    const CompiledRoute compiled = read_compiled_route(where);
    if (!compiled.route) return {};
    return page_drive_json(*compiled.route);
  } catch (const std::exception&) {
    return {};  // the page goes without the charts
  }
}

}  // namespace

int run_view(const std::vector<std::string>& paths, const std::string& html_path, std::ostream& err) {
  if (paths.empty() || html_path.empty()) {
    err << "scenario-builder view: name a directory or a compiled file, and the page with -o FILE.html\n";
    return kExitFailure;
  }
  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  try {
    std::string page;
    CompiledScenario s;
    if (names_descriptions(paths)) {
      const auto described = compile_described(paths, "scenario-builder view: ", err);
      if (!described) return kExitFailure;
      MemoryFiles files = described->files;
      s = read_compiled(files, described->where.names);
      page = view_page(s, page_title(described->where, s), page_drive_json(route_profile(*described->model)));
    } else {
      const auto located = locate_all(paths);
      if (located.size() != 1) {
        err << "scenario-builder view: the paths name " << located.size() << " scenarios; one page shows one\n";
        return kExitFailure;
      }
      DirectoryFiles files(located[0].directory, separator);
      s = read_compiled(files, located[0].names);
      if (!s.track) {
        err << "scenario-builder view: a page needs at least the track file\n";
        return kExitFailure;
      }
      page = view_page(s, page_title(located[0], s), simulated_run(located[0]));
    }
    const std::filesystem::path out = utf8_path(html_path);
    const std::string dir = out.parent_path().empty() ? std::string(".") : path_utf8(out.parent_path());
    ensure_output_directory(dir);
    DirectoryFiles target(dir, separator);
    DirectoryLock lock(dir, separator);
    target.replace(path_utf8(out.filename()), [&](OutputSink& sink) { sink.write_at(0, page.data(), page.size()); });
    if (!s.valid()) {
      const std::size_t n = s.findings.size();
      err << "scenario-builder view: written, but the files hold " << n << (n == 1 ? " fault" : " faults")
          << " that no compile writes (listed in the page; scenario-builder inspect lists them too)\n";
      return kExitRecordedError;
    }
    return kExitOk;
  } catch (const LocationError& e) {
    err << "scenario-builder view: " << e.what() << '\n';
  } catch (const FileError& e) {
    err << "scenario-builder view: " << e.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << "scenario-builder view: out of memory\n";
  }
  return kExitFailure;
}

}  // namespace sb

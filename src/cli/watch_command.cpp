#include "cli/watch_command.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "author/live_view.h"
#include "author/view_page.h"
#include "cli/compiled_route.h"
#include "cli/description_pair.h"
#include "cli/exit_status.h"
#include "cli/page_drive.h"
#include "documents/cp1252.h"
#include "live/live_server.h"
#include "model/counted_noun.h"
#include "model/file_names.h"
#include "platform/directory_files.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/file_watcher.h"
#include "platform/platform.h"

namespace sb {

namespace {

using Clock = std::chrono::steady_clock;

std::string clock_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  local = *std::localtime(&now);  // one thread asks
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The first description that is not there, if any.
std::optional<std::string> missing_input(const CompileOptions& o) {
  for (const std::string* p : {&o.line_path, &o.service_path}) {
    if (path_kind(*p) == PathKind::missing) return *p;
  }
  return std::nullopt;
}

nlohmann::json outcome_json(const CompileOutcome& o, const std::string& time, long long ms, const std::string& printed,
                            std::uint64_t generation, std::uint64_t view, std::uint64_t plan) {
  // The printer's texts are UTF-8 already.
  nlohmann::json diagnostics = nlohmann::json::array();
  for (const auto& d : o.diagnostics) {
    diagnostics.push_back({{"severity", d.is_error ? "error" : "warning"},
                           {"file", d.where.file},
                           {"line", d.where.line},
                           {"column", d.where.column},
                           {"text", d.text},
                           {"quoted", d.quoted_line}});
  }
  return {{"generation", generation},
          {"time", time},
          {"status", o.status},
          {"error_code", o.error_code},
          {"errors", o.errors},
          {"warnings", o.warnings},
          {"ms", ms},
          {"view", view},
          {"plan", plan},
          {"files_written", o.files_written},
          {"diagnostics", diagnostics},
          {"printed", printed}};
}

class Watch {
 public:
  Watch(const WatchOptions& options, std::ostream& out, std::ostream& err) : options_(options), out_(out), err_(err) {}

  int run() {
    // A pair given the wrong way round is refused at once, not on every save.
    const TakenPair pair = take_description_pair(options_.compile.line_path, options_.compile.service_path,
                                                 options_.compile.route_name, options_.compile.train_code);
    if (!pair.naming && path_kind(options_.compile.line_path) != PathKind::missing &&
        path_kind(options_.compile.service_path) != PathKind::missing) {
      err_ << "scenario-builder watch: " << pair.refusal << '\n';
      return kExitFailure;
    }
    install_stop_handlers();
    std::unique_ptr<FileWatcher> watcher;
    try {
      watcher = watch_files({options_.compile.line_path, options_.compile.service_path});
    } catch (const FileError& e) {
      err_ << "scenario-builder watch: " << e.what() << '\n';
      return kExitFailure;
    }
    if (!options_.serve.empty() && !start_server()) return kExitFailure;
    out_ << "watching " << options_.compile.line_path << " and " << options_.compile.service_path << "; Ctrl-C ends"
         << std::endl;
    for (;;) {
      compile_or_wait();
      if (!next_burst(*watcher)) break;
    }
    if (server_) server_->stop();
    out_ << "stopped" << std::endl;
    return kExitOk;
  }

 private:
  bool start_server() {
    const auto address = parse_serve_address(options_.serve);
    if (!address) {
      err_ << "scenario-builder watch: --serve " << options_.serve << ": expected [ADDRESS:]PORT\n";
      return false;
    }
    std::string why;
    server_ = make_live_server(*address, why);
    if (!server_ || !server_->start(why)) {
      err_ << "scenario-builder watch: " << why << '\n';
      server_.reset();
      return false;
    }
    out_ << "serving " << server_->url() << std::endl;
    return true;
  }

  // Waits for a change, then for the burst it starts to end; false on a stop.
  // The burst ends when the descriptions stay as they are over a quiet
  // period: no event, and size and modification time unchanged (a file
  // written in place with pauses is not compiled half-saved).
  bool next_burst(FileWatcher& watcher) const {
    FileWatcher::Wake w;
    do {
      w = watcher.wait(std::chrono::hours(1));
    } while (w == FileWatcher::Wake::timeout);
    if (w == FileWatcher::Wake::stop) return false;
    for (auto stamps = input_stamps();;) {
      while ((w = watcher.wait(options_.quiet)) == FileWatcher::Wake::changed) stamps = input_stamps();
      if (w == FileWatcher::Wake::stop) return false;
      const auto now = input_stamps();
      if (now == stamps) return true;
      stamps = now;
    }
  }

  std::pair<FileStamp, FileStamp> input_stamps() const {
    return {file_stamp(options_.compile.line_path), file_stamp(options_.compile.service_path)};
  }

  void compile_or_wait() {
    if (const auto missing = missing_input(options_.compile)) {
      // Editors that delete and write anew leave a moment without the file.
      const std::string time = clock_time();
      const std::string text = *missing + " is missing; waiting for it";
      out_ << time << " " << text << std::endl;
      if (server_) publish_missing(time, text);
      return;
    }
    const auto start = Clock::now();
    std::ostringstream printed;
    const CompileOutcome o = compile_descriptions(options_.compile, printed, server_ != nullptr);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const std::string time = clock_time();
    out_ << time << " error code " << o.error_code << ", " << counted_noun(o.errors, "error") << ", "
         << counted_noun(o.warnings, "warning") << ", " << ms << " ms"
         << (o.files_written ? "" : ", no compiled files written") << '\n'
         << printed.str() << std::flush;
    if (server_) publish(o, time, ms, printed.str());
  }

  // A compile that left files without errors gives the page a new scenario;
  // any other keeps the last good one on the map under its diagnostics.
  void publish(const CompileOutcome& o, const std::string& time, long long ms, const std::string& printed) {
    std::optional<LiveScenario> scenario;
    if (o.files_written && o.error_code == 0 && o.errors == 0) scenario = view_of_compiled_files(o);
    if (scenario) {
      view_generation_ = scenario->view;
      plan_generation_ = scenario->plan;
    }
    ++generation_;
    const auto json = outcome_json(o, time, ms, printed, generation_, view_generation_, plan_generation_);
    server_->publish(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                     scenario ? &*scenario : nullptr);
  }

  // The page says it too: the map keeps the last good scenario meanwhile.
  void publish_missing(const std::string& time, const std::string& text) {
    CompileOutcome none;
    none.status = kExitFailure;
    none.files_written = false;
    ++generation_;
    const auto json = outcome_json(none, time, 0, text + "\n", generation_, view_generation_, plan_generation_);
    server_->publish(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), nullptr);
  }

  // Of the files `o` wrote, under the names it gave them.
  std::optional<LiveScenario> view_of_compiled_files(const CompileOutcome& o) {
    const CompileOptions& c = options_.compile;
    const char separator = native_platform().path_separator();
    try {
      DirectoryFiles files(c.output_directory, separator);
      const CompiledNames names{c.profile ? profile_file_name(o.route_name) : std::string(),
                                header_file_name(o.route_name, o.train_code),
                                track_file_name(o.route_name, o.train_code)};
      {
        DirectoryLock lock(c.output_directory, separator);
        read_whole_into(files, names.header, bytes_.header);
        read_whole_into(files, names.track, bytes_.track);
        if (names.profile.empty())
          bytes_.profile.clear();
        else
          read_whole_into(files, names.profile, bytes_.profile);
      }
      const std::string title = o.route_name + " / " + o.train_code;
      const auto frame = live_view_.show(names, bytes_, title);
      if (!frame) return std::nullopt;
      LiveScenario s;
      s.view = view_generation_ + 1;
      s.plan = frame->plan;
      s.scenario = with_simulated_run(frame->scenario, names, frame->plan);
      s.levels = frame->levels;
      // The live page reads which scenario and plan a page it opened shows
      // from its last node.
      s.page =
          std::make_shared<const std::string>(view_page_of(title, *frame->scenario, *frame->levels) + "<!-- view " +
                                              std::to_string(s.view) + " plan " + std::to_string(s.plan) + " -->");
      return s;
    } catch (const std::exception& e) {
      out_ << "scenario-builder watch: the page keeps the last scenario: " << e.what() << std::endl;
      return std::nullopt;
    }
  }

  // The scenario's text with the run of its default train, for the page's
  // charts. The curves come from the profile file, read again only when the
  // plan changed; without a run (files that give none) the text stays.
  std::shared_ptr<const std::string> with_simulated_run(std::shared_ptr<const std::string> text,
                                                        const CompiledNames& names, std::uint64_t plan) {
    try {
      std::vector<Finding> findings;
      const DecodedHeader header = decode_header(bytes_.header, names.header, findings);
      const std::vector<TrackCell> cells = decode_track(bytes_.track, names.track, findings);
      const auto length = header.route_length();
      if (!header.complete() || cells.empty() || !length) return text;
      if (plan != curves_plan_) {
        curves_ =
            names.profile.empty()
                ? std::vector<CurvedStretch>{}
                : profile_curves(DirectoryFiles(options_.compile.output_directory, native_platform().path_separator())
                                     .path_of(names.profile),
                                 *length + kTrackBeyondRoute);
        curves_plan_ = plan;
      }
      const RouteProfile route = route_profile(header.entries, header.records, cells, curves_);
      return std::make_shared<const std::string>(with_drive(*text, page_drive_json(route)));
    } catch (const std::exception&) {
      return text;
    }
  }

  const WatchOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<LiveServer> server_;
  std::uint64_t generation_ = 0;
  std::uint64_t view_generation_ = 0;
  std::uint64_t plan_generation_ = 0;
  LiveView live_view_;
  std::vector<CurvedStretch> curves_;  // of the plan numbered curves_plan_
  std::optional<std::uint64_t> curves_plan_;
  CompiledFileBytes bytes_;  // the last files read, kept for their storage
};

}  // namespace

int run_watch(const WatchOptions& options, std::ostream& out, std::ostream& err) {
  return Watch(options, out, err).run();
}

}  // namespace sb

#include "cli/pair_in_memory.h"

#include <filesystem>
#include <sstream>

#include "cli/author_inputs.h"
#include "cli/description_pair.h"
#include "compile/track_completion.h"
#include "lsp/lsp_text.h"
#include "model/file_names.h"
#include "platform/utf8_paths.h"
#include "reading/memorizza_dati.h"

namespace sb {

PairInMemory compile_pair_in_memory(const std::string& line_path, const std::string& service_path) {
  PairInMemory out;
  for (const std::string* p : {&line_path, &service_path}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(utf8_path(*p), ec)) {
      out.failure = *p + ": cannot be read";
      return out;
    }
  }
  const TakenPair pair = take_description_pair(line_path, service_path, std::nullopt, std::nullopt, false);
  if (!pair.naming) {
    out.failure = pair.refusal;
    out.refused = true;
    return out;
  }
  out.naming = *pair.naming;
  auto model = std::make_shared<ScenarioModel>();
  model->RouteName = to_cp1252_lenient(out.naming.route);
  model->TrainCode = to_cp1252_lenient(out.naming.train);
  AuthorInputs inputs(line_description_name(model->RouteName), line_path,
                      service_description_name(model->RouteName, model->TrainCode), service_path);
  std::ostringstream printed;
  DiagnosticPrinter printer(printed, true);
  printer.keep_reported(&out.diagnostics);
  model->diagnostics.sink = &printer;
  model->ProfileWanted = 1;
  model->ErrorCode = 0;
  model->reset_header();
  try {
    memorizza_dati(*model, inputs);
    complete_track(*model);
  } catch (const FatalError& e) {
    out.failure = " Errore n. " + std::to_string(e.code());
  } catch (const NoTrackError& e) {
    out.failure = std::string(e.what()) + "; no compiled file would be written";
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  model->diagnostics.sink = nullptr;
  out.error_code = model->ErrorCode;
  out.errors = printer.errors();
  out.warnings = printer.warnings();
  out.printed = printed.str();
  if (out.failure.empty()) out.model = std::move(model);
  return out;
}

}  // namespace sb

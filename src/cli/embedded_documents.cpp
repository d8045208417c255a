#include "cli/embedded_documents.h"

#include "documents/scenario_documents.h"
#include "model/memory_files.h"

namespace sb {

namespace {

// Files held in memory with the order they were written in.
class RecordingFiles : public MemoryFiles {
 public:
  std::vector<std::string> order;
  void replace(const std::string& name, const std::function<void(OutputSink&)>& fill) override {
    order.push_back(name);
    MemoryFiles::replace(name, fill);
  }
};

}  // namespace

std::vector<OutputFile> embedded_documents() {
  ScenarioModel model;
  model.RouteName = "ORSEA_MONTELBA";
  model.TrainCode = "RX17";
  RecordingFiles written;
  write_scenario_documents(model, written);
  std::vector<OutputFile> documents;
  for (const std::string& name : written.order) documents.push_back({name, written.files[name]});
  return documents;
}

}  // namespace sb

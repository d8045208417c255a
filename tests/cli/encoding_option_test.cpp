// `compile --encoding utf-8`: descriptions saved as UTF-8 compile to the
// bytes their Windows-1252 twins compile to, and a letter the simulator's
// text cannot hold is refused, with its place, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/compile_command.h"
#include "cli/exit_status.h"
#include "documents/cp1252.h"
#include "documents/scenario_documents.h"
#include "model/memory_files.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct CompileRun {
  int status = 0;
  std::string messages;
  fs::path out;
};

class EncodingOption : public ::testing::Test {
 protected:
  void SetUp() override {
    ScenarioModel m;
    m.RouteName = "ORSEA_MONTELBA";
    m.TrainCode = "RX17";
    MemoryFiles docs;
    write_scenario_documents(m, docs);
    line = docs.files.at("ORSEA_MONTELBA_linea.txt");
    // A name with a letter beyond ASCII, as a cp1252 file holds it.
    service = docs.files.at("ORSEA_MONTELBA_RX17-.txt");
    service.replace(service.find("ORSEA\r\n"), 5, "Citt\xE0");
  }
  CompileRun compile(const std::string& line_bytes, const std::string& service_bytes, const std::string& encoding) {
    const fs::path in = dir.path() / ("in" + std::to_string(runs));
    const fs::path out = dir.path() / ("out" + std::to_string(runs++));
    fs::create_directories(in);
    write_file(in / "line.txt", line_bytes);
    write_file(in / "service.txt", service_bytes);
    CompileOptions o;
    o.line_path = (in / "line.txt").string();
    o.service_path = (in / "service.txt").string();
    o.output_directory = out.string();
    o.encoding = encoding;
    // Named as the naming rule would name them: the messages are the encoding's alone.
    o.route_name = "ORSEA_MONTELBA";
    o.train_code = "RX17";
    std::ostringstream wrote, err;
    CompileRun r;
    r.status = run_compile(o, wrote, err);
    r.messages = err.str();
    r.out = out;
    return r;
  }
  TempDir dir;
  int runs = 0;
  std::string line, service;
};

TEST_F(EncodingOption, UtfEightDescriptionsCompileToTheSameBytesAsTheirWindows1252Twins) {
  const CompileRun plain = compile(line, service, "cp1252");
  ASSERT_EQ(plain.status, kExitOk) << plain.messages;
  const std::string utf8_service = "\xEF\xBB\xBF" + cp1252_to_utf8(service);
  const CompileRun converted = compile(cp1252_to_utf8(line), utf8_service, "utf-8");
  ASSERT_EQ(converted.status, kExitOk) << converted.messages;
  EXPECT_EQ(converted.messages, "");
  for (const char* name : {"ORSEA_MONTELBA_linea.dat", "ORSEA_MONTELBA_RX17.sim", "ORSEA_MONTELBA_RX17.dat"}) {
    EXPECT_EQ(read_file(converted.out / name), read_file(plain.out / name)) << name;
  }
  // Read as they are, the same UTF-8 bytes are warned about, at the letter.
  const CompileRun as_is = compile(line, cp1252_to_utf8(service), "cp1252");
  EXPECT_EQ(as_is.status, kExitOk);
  EXPECT_NE(as_is.messages.find(
                ":19:77: warning: this line was saved as UTF-8: 'Citt\xC3\xA0' reads as 'Citt\xC3\x83\xC2\xA0'"),
            std::string::npos)
      << as_is.messages;
}

TEST_F(EncodingOption, ALetterWindows1252CannotHoldIsRefusedBeforeAnythingIsWritten) {
  std::string utf8_service = cp1252_to_utf8(service);
  utf8_service.replace(utf8_service.find("Citt"), 4, "Pe\xC4\x8D");
  const CompileRun r = compile(cp1252_to_utf8(line), utf8_service, "utf-8");
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.messages.find("service.txt:19:75: error: '\xC4\x8D' (U+010D) has no place in Windows-1252"),
            std::string::npos)
      << r.messages;
  EXPECT_FALSE(fs::exists(r.out));
  // A Windows-1252 file named as UTF-8 is refused the same way.
  const CompileRun wrong = compile(line, service, "utf-8");
  EXPECT_EQ(wrong.status, kExitFailure);
  EXPECT_NE(wrong.messages.find("service.txt:19:77:"), std::string::npos) << wrong.messages;
  EXPECT_NE(wrong.messages.find("compile it without --encoding utf-8"), std::string::npos) << wrong.messages;
}

}  // namespace
}  // namespace sb

// `export` and `run DIR` next to documents an author has edited: every file
// is compared before any is written, an edited one is kept unless `export`
// is told --force, an identical one is left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/run_command.h"
#include "support/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const char* const kLine = "ORSEA_MONTELBA_linea.txt";
const char* const kService = "ORSEA_MONTELBA_RX17-.txt";
const char* const kNotes = "ORSEA_MONTELBA_RX17_note.txt";
const char* const kCard = "ORSEA_MONTELBA_RX17_scheda_treno.txt";

struct Result {
  int status;
  std::string out, err;
};

Result export_into(const fs::path& dir, bool force = false) {
  std::ostringstream out, err;
  const int status = run_export(dir.string(), force, out, err);
  return {status, out.str(), err.str()};
}

TEST(KeptEdits, ExportReplacesAnEditedDocumentOnlyWhenForced) {
  TempDir dir;
  const Result first = export_into(dir.path());
  ASSERT_EQ(first.status, kExitOk) << first.err;
  EXPECT_NE(first.out.find("wrote " + (dir.path() / kLine).string() + " and "), std::string::npos) << first.out;
  const std::string service = read_file(dir.path() / kService);
  const std::string notes = read_file(dir.path() / kNotes);

  const Result again = export_into(dir.path());
  EXPECT_EQ(again.status, kExitOk);
  EXPECT_NE(again.out.find("unchanged " + (dir.path() / kService).string()), std::string::npos) << again.out;

  // Two documents edited, a third removed: nothing is written at all.
  const std::string added =
      service + "stazione,   30000,  2,  900,  0, 1, 0,  1,1,0,  4,1,1,    1,  15,40, 0, NUOVA\r\n";
  write_file(dir.path() / kService, added);
  write_file(dir.path() / kNotes, notes + "my own note\r\n");
  fs::remove(dir.path() / kCard);
  const Result refused = export_into(dir.path());
  EXPECT_EQ(refused.status, kExitFailure);
  EXPECT_EQ(refused.out, "");
  for (const char* name : {kService, kNotes}) {
    EXPECT_NE(refused.err.find((dir.path() / name).string() + ": holds other content than would be written"),
              std::string::npos)
        << refused.err;
  }
  EXPECT_NE(refused.err.find("give --force to replace them"), std::string::npos) << refused.err;
  EXPECT_EQ(read_file(dir.path() / kService), added);
  EXPECT_FALSE(fs::exists(dir.path() / kCard));

  const Result forced = export_into(dir.path(), true);
  EXPECT_EQ(forced.status, kExitOk) << forced.err;
  EXPECT_NE(forced.out.find("replaced " + (dir.path() / kService).string()), std::string::npos) << forced.out;
  EXPECT_NE(forced.out.find("wrote " + (dir.path() / kCard).string()), std::string::npos) << forced.out;
  EXPECT_EQ(read_file(dir.path() / kService), service);
  EXPECT_EQ(read_file(dir.path() / kNotes), notes);
}

// The run reads its descriptions back and deletes them: an edited one in its
// folder would be replaced and then deleted, so the run does not start.
TEST(KeptEdits, RunIntoAFolderWithAnEditedDescriptionWritesNothing) {
  TempDir dir;
  ASSERT_EQ(export_into(dir.path()).status, kExitOk);
  std::ostringstream err;
  EXPECT_EQ(run_embedded(dir.str(), err), kExitOk) << err.str();  // the exported ones are the run's own
  EXPECT_FALSE(fs::exists(dir.path() / kLine));

  ASSERT_EQ(export_into(dir.path()).status, kExitOk);
  const std::string edited = read_file(dir.path() / kLine) + "; a comment of the author\r\n";
  write_file(dir.path() / kLine, edited);
  fs::remove(dir.path() / "ORSEA_MONTELBA_RX17.sim");
  std::ostringstream refused;
  EXPECT_EQ(run_embedded(dir.str(), refused), kExitFailure);
  EXPECT_NE(refused.str().find((dir.path() / kLine).string() + ": holds other content than would be written"),
            std::string::npos)
      << refused.str();
  EXPECT_EQ(read_file(dir.path() / kLine), edited);
  EXPECT_FALSE(fs::exists(dir.path() / "ORSEA_MONTELBA_RX17.sim"));
}

}  // namespace
}  // namespace sb

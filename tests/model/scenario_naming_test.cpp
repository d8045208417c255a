// The one rule that names a scenario from its two description files, and the
// refusal of two files that cannot be its line and service descriptions.
#include <gtest/gtest.h>

#include "model/scenario_naming.h"

namespace sb {
namespace {

TEST(ScenarioNaming, NamesComeFromTheFilesWhenTheyFollowTheRuleAndOptionsOverride) {
  const std::optional<std::string> none;
  struct Case {
    const char* line;
    const char* service;
    std::optional<std::string> route, train;
    const char* want_route;
    const char* want_train;
    std::size_t notes;
    bool mismatch;
  } cases[] = {
      // Both follow the rule.
      {"d/VALLEBELLA_linea.txt", "d/VALLEBELLA_R5-.txt", none, none, "VALLEBELLA", "R5", 0, false},
      // A route with underscores: the train is after the last one.
      {"A_B_linea.txt", "A_B_R5-.txt", none, none, "A_B", "R5", 0, false},
      // Neither follows: the embedded scenario's names, each with a note.
      {"line.txt", "service.txt", none, none, "ORSEA_MONTELBA", "RX17", 2, false},
      // Only the line follows: its route, the embedded train.
      {"VALLEBELLA_linea.txt", "service.txt", none, none, "VALLEBELLA", "RX17", 1, false},
      // Only the service follows: it names both.
      {"line.txt", "C:\\work\\VALLEBELLA_R5-.txt", none, none, "VALLEBELLA", "R5", 0, false},
      // The options override the files, and say nothing.
      {"VALLEBELLA_linea.txt", "VALLEBELLA_R5-.txt", "CITTÀ", "Ü9", "CITTÀ", "Ü9", 0, false},
      {"line.txt", "service.txt", "X", "Y", "X", "Y", 0, false},
      {"line.txt", "service.txt", "X", none, "X", "RX17", 1, false},
      // Routes that disagree: the service's, and a warning.
      {"A_linea.txt", "B_R5-.txt", none, none, "B", "R5", 0, true},
      // ... unless --route settles it.
      {"A_linea.txt", "B_R5-.txt", "A", none, "A", "R5", 0, false},
      // "-.txt" without an underscore names nothing.
      {"A_linea.txt", "R5-.txt", none, none, "A", "RX17", 1, false},
  };
  for (const Case& c : cases) {
    const ScenarioNaming n = name_scenario(c.line, c.service, c.route, c.train);
    EXPECT_EQ(n.route, c.want_route) << c.line << " + " << c.service;
    EXPECT_EQ(n.train, c.want_train) << c.line << " + " << c.service;
    EXPECT_EQ(n.notes.size(), c.notes) << c.line << " + " << c.service;
    EXPECT_EQ(n.mismatch.has_value(), c.mismatch) << c.line << " + " << c.service;
  }
}

TEST(ScenarioNaming, NotesSayWhichNameWasUsedAndWhy) {
  const ScenarioNaming n = name_scenario("dir/line.txt", "dir/service.txt", std::nullopt, std::nullopt);
  ASSERT_EQ(n.notes.size(), 2u);
  EXPECT_EQ(n.notes[0],
            "the route is named ORSEA_MONTELBA, as in the embedded scenario: neither line.txt (ROUTE_linea.txt) nor "
            "service.txt (ROUTE_TRAIN-.txt) follows the naming rule; give --route to name it");
  EXPECT_EQ(n.notes[1],
            "the train is named RX17, as in the embedded scenario: service.txt does not follow the naming rule "
            "ROUTE_TRAIN-.txt; give --train to name it");
  // Commands without the options point to the file names instead.
  const ScenarioNaming d = name_scenario("line.txt", "service.txt", std::nullopt, std::nullopt, false);
  EXPECT_EQ(d.notes[1].substr(d.notes[1].find(';')), "; rename the file to name it");
  const ScenarioNaming m = name_scenario("A_linea.txt", "B_R5-.txt", std::nullopt, std::nullopt);
  EXPECT_EQ(*m.mismatch,
            "A_linea.txt is the line description of route A but B_R5-.txt runs on route B; the compiled files are "
            "named for B (rename one of the files, or give --route)");
}

const char* kLineText = "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\n[fine]\r\n";
const char* kServiceText = "[generale]\r\nvelocita, 0, 100\r\n[stazioni]\r\n[fine]\r\n";

TEST(ScenarioNaming, KindsByNameElseBySections) {
  struct Case {
    const char* name;
    const char* text;
    DescriptionKind kind;
  } cases[] = {
      {"a/X_linea.txt", kServiceText, DescriptionKind::Line},  // the name decides
      {"X_R5-.txt", kLineText, DescriptionKind::Service},
      {"line.txt", kLineText, DescriptionKind::Line},
      {"service.txt", kServiceText, DescriptionKind::Service},
      {"notes.txt", "[generale]\r\n", DescriptionKind::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(description_kind(c.name, c.text), c.kind) << c.name;
}

TEST(ScenarioNaming, PairsThatCannotBeALineAndAServiceAreRefusedInWords) {
  struct Case {
    const char* line;
    const char* line_text;
    const char* service;
    const char* service_text;
    bool same_file;
    const char* said;  // empty: accepted
  } cases[] = {
      {"A_linea.txt", kLineText, "A_R5-.txt", kServiceText, false, ""},
      {"line.txt", kLineText, "service.txt", kServiceText, false, ""},
      // Neither kind can be told: the readers will say what is wrong.
      {"a.txt", "[generale]\r\n", "b.txt", "[generale]\r\n", false, ""},
      // The name decides over the text.
      {"A_linea.txt", kServiceText, "A_R5-.txt", kLineText, false, ""},
      {"A_linea.txt", kLineText, "A_linea.txt", kLineText, true,
       "A_linea.txt is given twice: give the line description (ROUTE_linea.txt) first, then the service description "
       "(ROUTE_TRAIN-.txt)"},
      {"a.txt", "", "./a.txt", "", true, "a.txt and ./a.txt are the same file: give the line description"},
      {"A_R5-.txt", kServiceText, "A_linea.txt", kLineText, false,
       "the two files look swapped: A_R5-.txt looks like a service description (its name ends in \"-.txt\") and "
       "A_linea.txt like a line description (its name ends in \"_linea.txt\"); give the line description"},
      {"service.txt", kServiceText, "line.txt", kLineText, false,
       "the two files look swapped: service.txt looks like a service description (it holds \"[stazioni]\") and "
       "line.txt like a line description (it holds \"[curve]\")"},
      {"A_linea.txt", kLineText, "B_linea.txt", "x[curve]", false,
       "both files look like line descriptions; B_linea.txt, given as the service description, looks like a line "
       "description (its name ends in \"_linea.txt\")"},
      {"A_R5-.txt", kServiceText, "service.txt", "[segnali]", false,
       "both files look like service descriptions; A_R5-.txt, given as the line description, looks like a service "
       "description (its name ends in \"-.txt\")"},
      {"x.txt", kServiceText, "y.txt", "[generale]\r\n", false,
       "x.txt, given as the line description, looks like a service description (it holds \"[stazioni]\")"},
      {"x.txt", "[generale]\r\n", "y.txt", kLineText, false,
       "y.txt, given as the service description, looks like a line description (it holds \"[curve]\")"},
  };
  for (const Case& c : cases) {
    const auto said = pair_refusal(c.line, c.line_text, c.service, c.service_text, c.same_file);
    if (std::string(c.said).empty()) {
      EXPECT_FALSE(said) << c.line << " + " << c.service << ": " << *said;
    } else {
      ASSERT_TRUE(said) << c.line << " + " << c.service;
      EXPECT_EQ(said->rfind(c.said, 0), 0u) << *said;
    }
  }
}

}  // namespace
}  // namespace sb

// Fields that look like section headers, and what the readers say of them.
#include "reading/section_headers.h"

#include <gtest/gtest.h>

#include "line_fixture.h"
#include "reading/encoding_watch.h"

namespace sb {
namespace {

TEST(SectionHeaders, AFieldIsTakenForTheHeaderItIsClosestTo) {
  struct Case {
    DescriptionSide side;
    const char* field;
    bool header;
    const char* nearest;
    bool other;
    bool as_written;
  } cases[] = {
      {DescriptionSide::Line, "[curve]", true, "[curve]", false, true},
      {DescriptionSide::Line, "[ Curve ]", true, "[curve]", false, true},
      {DescriptionSide::Line, "curve]", true, "[curve]", false, false},
      {DescriptionSide::Line, "[Curve", true, "[curve]", false, false},
      {DescriptionSide::Line, "curve", true, "[curve]", false, false},
      {DescriptionSide::Line, "[curev]", true, "[curve]", false, false},
      {DescriptionSide::Line, "[pendense]", true, "[pendenze]", false, false},
      {DescriptionSide::Line, "[stazioni]", true, "[stazioni]", true, true},
      {DescriptionSide::Line, "[stazione]", true, "[stazioni]", true, false},
      {DescriptionSide::Service, "[curve]", true, "[curve]", true, true},
      {DescriptionSide::Service, "[generale", true, "[generale]", false, false},
      {DescriptionSide::Service, "[ORSEA - MONTELBA]", true, "", false, false},
      {DescriptionSide::Service, "stazione", false, "", false, false},
      {DescriptionSide::Line, "(Galleria)", false, "", false, false},
      {DescriptionSide::Line, "", false, "", false, false},
  };
  for (const Case& c : cases) {
    const auto look = look_as_header(c.side, c.field);
    ASSERT_EQ(look.has_value(), c.header) << c.field;
    if (!look) continue;
    EXPECT_EQ(look->nearest, c.nearest) << c.field;
    EXPECT_EQ(look->other_description, c.other) << c.field;
    EXPECT_EQ(look->as_written, c.as_written) << c.field;
  }
}

TEST(EncodingWatch, UtfEightSequencesAreFoundOnlyInTextThatCanBeUtfEight) {
  EXPECT_EQ(first_utf8_sequence("Citt\xC3\xA0"), 4u);
  EXPECT_EQ(first_utf8_sequence("\xE2\x82\xAC 5"), 0u);  // the euro sign
  EXPECT_EQ(first_utf8_sequence("ORSEA"), std::nullopt);
  // cp1252 letters: "Città" and "È…" hold bytes UTF-8 cannot place.
  EXPECT_EQ(first_utf8_sequence("Citt\xE0"), std::nullopt);
  EXPECT_EQ(first_utf8_sequence("Citt\xC3\xA0 \xE0"), std::nullopt);
  EXPECT_EQ(as_meant("Citt\xC3\xA0"), "Citt\xE0");
  EXPECT_EQ(as_meant("\xE2\x82\xAC"), std::nullopt);
}

struct Warnings : DiagnosticSink {
  std::vector<std::pair<int, std::string>> seen;  // line, message
  void recorded_error(int code, const SourcePlace& where, const std::string&) override {
    seen.emplace_back(where.line, "error " + std::to_string(code));
  }
  void warning(const std::string& message, const SourcePlace& where) override {
    seen.emplace_back(where.line, message);
  }
};

std::vector<std::pair<int, std::string>> read_line(const std::string& text) {
  testing::LineFixture f;
  Warnings w;
  f.model.diagnostics.sink = &w;
  f.read(text);
  return w.seen;
}

TEST(SectionWatch, AGeneralSectionThatRunsOnToTheEndSaysHowManyLinesItCost) {
  const auto seen = read_line(testing::crlf(
      {"[generale]", "lunghezza percorso, 10000", "[curve", "curvas1, 100, 100", "pendenza, 0, 5", "[fine]"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 3);
  EXPECT_EQ(seen[0].second,
            "'[curve' is not a section header, so the general section runs on to the end of the file and the 2 lines "
            "after it are not read; did you mean '[curve]'?");
}

TEST(SectionWatch, AForeignHeaderIsNamedWithoutALossWhenTheLinesUnderItAreRead) {
  const auto seen = read_line(testing::crlf({"[generale]", "lunghezza percorso, 10000", "[curve]", "[segnali]",
                                             "pendenza, 0, 5", "[montagne]", "[stazioni]", "x", "y", "[fine]"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(4, std::string("'[segnali]' is a header of the service description and has no "
                                                   "place in the line description")));
  EXPECT_EQ(seen[1], std::make_pair(7, std::string("'[stazioni]' is a header of the service description: the 2 lines "
                                                   "under it are not read in the line description; move them to "
                                                   "the service description")));
}

}  // namespace
}  // namespace sb

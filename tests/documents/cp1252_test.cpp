// An author's description saved as UTF-8, turned into the bytes the readers take.
#include "documents/cp1252.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(Utf8TextToCp1252, LettersBecomeOneByteAndTheMarkIsDropped) {
  const Cp1252Conversion c = utf8_text_to_cp1252("\xEF\xBB\xBF[generale]\r\nstazione, Citt\xC3\xA0 \xE2\x82\xAC\r\n");
  EXPECT_EQ(c.problem, "");
  EXPECT_EQ(c.bytes, "[generale]\r\nstazione, Citt\xE0 \x80\r\n");
}

TEST(Utf8TextToCp1252, TheFirstCharacterItCannotHoldIsRefusedWithItsLineAndColumn) {
  struct Case {
    const char* text;
    int line, column;
    const char* said;
  } cases[] = {
      // A letter beyond Windows-1252 on line 3, after "à" (one character, two bytes).
      {"[generale]\r\n\r\n\xC3\xA0 Pe\xC4\x8D", 3, 5, "'\xC4\x8D' (U+010D) has no place in Windows-1252"},
      {"[generale]\nx\xF0\x9F\x9A\x82", 2, 2, "(U+1F682)"},
      // A file already in Windows-1252.
      {"[generale]\rCitt\xE0\r\n", 2, 5, "not UTF-8"},
  };
  for (const Case& c : cases) {
    const Cp1252Conversion got = utf8_text_to_cp1252(c.text);
    EXPECT_EQ(got.line, c.line) << c.text;
    EXPECT_EQ(got.column, c.column) << c.text;
    EXPECT_NE(got.problem.find(c.said), std::string::npos) << got.problem;
    EXPECT_EQ(got.bytes, "");
  }
}

}  // namespace
}  // namespace sb

// docs/format.md is the authors' reference of the two descriptions: every
// keyword the readers act on, every section the documents use and every value
// the editor's help names must be in it, so a new entry or field cannot be
// added without its description.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/lsp_knowledge.h"
#include "reading/keyword_suggestions.h"

namespace sb {
namespace {

std::string reference() {
  std::ifstream in(std::string(SB_DOCS_DIR) + "/format.md", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names of `names` that no code span of the reference begins with.
std::vector<std::string> missing(const std::string& doc, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (doc.find("`" + n) == std::string::npos) out.push_back(n);
  }
  return out;
}

std::string listed(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

TEST(FormatReference, NamesEveryKeywordTheReadersActOn) {
  const std::string doc = reference();
  ASSERT_FALSE(doc.empty()) << "docs/format.md cannot be read";
  std::vector<std::string> keywords;
  for (KeywordRegion region : {KeywordRegion::LineGeneral, KeywordRegion::LineFree, KeywordRegion::Service}) {
    for (std::string_view k : keywords_as_written(region)) keywords.emplace_back(k);
  }
  EXPECT_GE(keywords.size(), 20u);
  EXPECT_EQ(listed(missing(doc, keywords)), "") << "keywords missing from docs/format.md";
}

TEST(FormatReference, NamesEverySectionEntryAndValue) {
  const std::string doc = reference();
  for (DescriptionKind kind : {DescriptionKind::Line, DescriptionKind::Service}) {
    std::vector<std::string> sections, entries, values;
    for (std::string_view section : section_names(kind)) {
      sections.emplace_back(section);
      for (const EntryShape& entry : entries_of(kind, section)) {
        entries.emplace_back(entry.keyword);
        for (const FieldHelp& field : entry.fields) values.emplace_back(field.name);
      }
    }
    const char* what = kind == DescriptionKind::Line ? "line description" : "service description";
    EXPECT_EQ(listed(missing(doc, sections)), "") << what << ": sections missing from docs/format.md";
    EXPECT_EQ(listed(missing(doc, entries)), "") << what << ": entries missing from docs/format.md";
    EXPECT_EQ(listed(missing(doc, values)), "") << what << ": values missing from docs/format.md";
  }
}

}  // namespace
}  // namespace sb

// What the language server tells an author while writing: the field under
// the cursor, the entry being typed, the fixes it offers, and the faults of
// an editor's session it refuses or points out.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "documents/cp1252.h"
#include "lsp_session.h"

namespace sb {
namespace {

using nlohmann::json;

const std::string kLineUri = "file:///d/R_linea.txt";
const std::string kServiceUri = "file:///d/R_T-.txt";
const std::string kLine =
    "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\ncurvad2, 1000, 400\r\n[pendenze]\r\npendenza, 0, 0\r\n"
    "[montagne]\r\nmontagna, 2000, 3000, 11\r\n[cartelli]\r\n[indicazioni]\r\ncartello_indicatore, 5000, (A)\r\n"
    "[fine]\r\n";
const std::string kService =
    "[generale]\r\nvelocita, 0, 100\r\n[stazioni]\r\n"
    "stazione, 1000, 2, 900, 0, 0, 0, 1, 1, 0, 4, 1, 1, 1, 14, 13, 0, ORSEA\r\n"
    "[rallentamenti]\r\nrallentamento, 6000, 30, 500, 0, 0, 0\r\n[fine]\r\n";

// A session with both descriptions open.
struct Pair : Session {
  Pair(const std::string& line = kLine, const std::string& service = kService) {
    start();
    notify("textDocument/didOpen", {{"textDocument", {{"uri", kLineUri}, {"version", 1}, {"text", line}}}});
    notify("textDocument/didOpen", {{"textDocument", {{"uri", kServiceUri}, {"version", 1}, {"text", service}}}});
  }
  json at(const std::string& method, const std::string& uri, int line, int character) {
    return request(9, method,
                   {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}});
  }
};

// Line and character of the first `what` in `text`, plus `offset` characters.
std::pair<int, int> where(const std::string& text, const std::string& what, int offset = 0) {
  const auto at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  const auto line_start = text.rfind('\n', at);
  int line = 0;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return {line, static_cast<int>(at - (line_start == std::string::npos ? 0 : line_start + 1)) + offset};
}

TEST(LspHover, EachFieldIsNamedWithItsUnitRangeAndMeaningAndItsRange) {
  Pair p;
  EXPECT_TRUE(p.diagnostics_of(kServiceUri).empty()) << p.diagnostics_of(kServiceUri).dump();
  const struct {
    const std::string* text;
    const std::string* uri;
    std::string field;  // the field hovered, found in the text
    std::vector<std::string> says;
  } cases[] = {
      {&kService, &kServiceUri, "stazione", {"17 values:", "1. `position` (m, multiple of 50", "17. `NAME`"}},
      {&kService, &kServiceUri, "1000, 2", {"value 1 of 17: `position` (m", "station ORSEA: area"}},
      {&kService, &kServiceUri, "900", {"value 3 of 17: `length` (m, multiple of 100)"}},
      {&kService, &kServiceUri, "14, 13", {"value 14 of 17: `hours` (h"}},
      {&kService, &kServiceUri, "ORSEA", {"value 17 of 17: `NAME`"}},
      {&kService, &kServiceUri, "30, 500", {"value 2 of 6: `v` (km/h", "slowdown to 30 km/h 6+000 \u2013 6+500"}},
      {&kLine,
       &kLineUri,
       "3000",
       {"value 2 of 3: `fine`", "mountain stretch 2+000 \u2013 3+000 (2000\u20133000 m, 1000 m long)",
        "scenery type 1 with tunnel marks"}},
      {&kLine, &kLineUri, "10000", {"`length_m` (m, 1 to 1,000,000)", "route of 10+000"}},
      {&kLine, &kLineUri, "(A)", {"value 2 of 2: `(text)`", "information board"}},
  };
  for (const auto& c : cases) {
    const auto [line, character] = where(*c.text, c.field, 1);
    const json h = p.at("textDocument/hover", *c.uri, line, character);
    ASSERT_TRUE(h.contains("result") && h["result"].is_object()) << c.field << h.dump();
    const std::string value = h["result"]["contents"]["value"];
    for (const std::string& s : c.says) EXPECT_NE(value.find(s), std::string::npos) << c.field << ": " << value;
    // The range is the field itself, without its blanks or comma.
    const json& r = h["result"]["range"];
    const std::string word = c.field.substr(0, c.field.find(','));
    EXPECT_EQ(r["start"]["line"], line);
    EXPECT_EQ(r["start"]["character"], character - 1) << c.field;
    EXPECT_EQ(r["end"]["character"], character - 1 + static_cast<int>(word.size())) << c.field;
  }
  // Two columns of one line give two answers.
  const auto [line, a] = where(kService, "1000, 2", 0);
  EXPECT_NE(p.at("textDocument/hover", kServiceUri, line, a)["result"]["contents"],
            p.at("textDocument/hover", kServiceUri, line, a + 6)["result"]["contents"]);
}

TEST(LspHover, BelowAnErrorItSaysThatReadingStoppedThere) {
  const std::string line =
      "[generale]\r\nlunghezza percorso, 10000\r\n[pendenze]\r\npendenza, 99990, 7\r\n[indicazioni]\r\n"
      "cartello_indicatore, 5000, (A)\r\n[fine]\r\n";
  Pair p(line);
  const auto [board, column] = where(line, "5000");
  const std::string said = p.at("textDocument/hover", kLineUri, board, column)["result"]["contents"]["value"];
  EXPECT_NE(said.find("Reading stopped at line 4** (error 15)"), std::string::npos) << said;
  const auto [station, at] = where(kService, "ORSEA");
  const std::string service = p.at("textDocument/hover", kServiceUri, station, at)["result"]["contents"]["value"];
  EXPECT_NE(service.find("The line description stopped at its line 4"), std::string::npos) << service;
  // Above the error nothing is said.
  const auto [length, c] = where(line, "10000");
  const std::string above = p.at("textDocument/hover", kLineUri, length, c)["result"]["contents"]["value"];
  EXPECT_EQ(above.find("stopped"), std::string::npos) << above;
}

TEST(LspSignatureHelp, TheValueBeingTypedIsActiveWithItsHelp) {
  Pair p;
  const std::string typing = "stazione, 1000, 2, 9";
  p.notify(
      "textDocument/didChange",
      {{"textDocument", {{"uri", kServiceUri}, {"version", 2}}},
       {"contentChanges",
        json::array({{{"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}},
                      {"text", typing + "\r\n"}}})}});
  const struct {
    int character;
    int active;  // -1: no signature
  } cases[] = {{3, -1}, {10, 0}, {static_cast<int>(typing.size()), 2}, {16, 1}};
  for (const auto& c : cases) {
    const json h = p.at("textDocument/signatureHelp", kServiceUri, 3, c.character);
    if (c.active < 0) {
      EXPECT_TRUE(h["result"].is_null()) << h.dump();
      continue;
    }
    ASSERT_EQ(h["result"]["signatures"].size(), 1u) << h.dump();
    const json& sig = h["result"]["signatures"][0];
    EXPECT_EQ(h["result"]["activeParameter"], c.active);
    const std::string label = sig["label"];
    EXPECT_EQ(label.rfind("stazione, position, kind, length, ", 0), 0u) << label;
    ASSERT_EQ(sig["parameters"].size(), 17u);
    const json& param = sig["parameters"][c.active];
    const std::string name =
        label.substr(param["label"][0], param["label"][1].get<std::size_t>() - param["label"][0].get<std::size_t>());
    EXPECT_EQ(name, (std::vector<std::string>{"position", "kind", "length"})[c.active]);
    EXPECT_NE(param["documentation"]["value"].get<std::string>().find(name), std::string::npos);
  }
}

TEST(LspProtocol, PositionsBeyondTheProtocolsRangeAreRefused) {
  Pair p;
  const auto formatting = [&p] {
    return p.request(7, "textDocument/formatting",
                     {{"textDocument", {{"uri", kServiceUri}}}, {"options", json::object()}});
  };
  const json before = formatting();
  for (const json& bad : {json(std::int64_t{1} << 40), json(2147483648u), json(-1), json(1.5), json("3")}) {
    EXPECT_EQ(error_code(p.request(
                  5, "textDocument/hover",
                  {{"textDocument", {{"uri", kServiceUri}}}, {"position", {{"line", bad}, {"character", 0}}}})),
              -32602)
        << bad;
    EXPECT_EQ(error_code(p.request(
                  6, "textDocument/signatureHelp",
                  {{"textDocument", {{"uri", kServiceUri}}}, {"position", {{"line", 0}, {"character", bad}}}})),
              -32602)
        << bad;
    // A change at such a place is refused whole, and the author told: the
    // text stays as it was (line 2^40 once edited line 0).
    p.notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", kServiceUri}, {"version", 3}}},
         {"contentChanges",
          json::array(
              {{{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
                {"text", "x"}},
               {{"range", {{"start", {{"line", bad}, {"character", 0}}}, {"end", {{"line", bad}, {"character", 0}}}}},
                {"text", "garbage"}}})}});
    ASSERT_FALSE(p.sent.empty());
    EXPECT_EQ(p.sent[0]["method"], "window/showMessage");
    EXPECT_EQ(p.sent[0]["params"]["type"], 1);
  }
  EXPECT_EQ(formatting(), before) << "the text is as it was";
  // The greatest position is one.
  EXPECT_EQ(error_code(p.at("textDocument/hover", kServiceUri, 2147483647, 2147483647)), 0);
}

json code_actions(Session& s, const std::string& uri, const json& diagnostics) {
  return s.request(11, "textDocument/codeAction",
                   {{"textDocument", {{"uri", uri}}},
                    {"range", diagnostics[0]["range"]},
                    {"context", {{"diagnostics", diagnostics}}}})["result"];
}

TEST(LspQuickFixes, EquallyCloseKeywordsAreOfferedSideBySideAndTheMessageSaysWhatTheFixWrites) {
  const struct {
    std::string field;
    std::vector<std::string> fixes;
  } cases[] = {
      {"sfondo duo, 100", {"sfondo uno", "sfondo due"}},
      {"sfondo tue, 100", {"sfondo due", "sfondo tre"}},
      {"cruvas1, 100, 100", {"curvas1"}},
  };
  for (const auto& c : cases) {
    const bool curve = c.field[0] == 'c';
    const std::string line = "[generale]\r\nlunghezza percorso, 10000\r\n" + std::string(curve ? "[curve]\r\n" : "") +
                             c.field + "\r\n" + (curve ? "" : "[curve]\r\n") + "[fine]\r\n";
    Pair p(line);
    const json d = p.diagnostics_of(kLineUri);
    ASSERT_EQ(d.size(), 1u) << d.dump();
    std::string proposal = "did you mean '" + c.fixes[0] + "'";
    if (c.fixes.size() == 2) proposal += " or '" + c.fixes[1] + "'";
    EXPECT_NE(d[0]["message"].get<std::string>().find(proposal + "?"), std::string::npos) << d[0]["message"];
    const json actions = code_actions(p, kLineUri, d);
    ASSERT_EQ(actions.size(), c.fixes.size()) << actions.dump();
    for (std::size_t i = 0; i < c.fixes.size(); ++i) {
      EXPECT_EQ(actions[i]["edit"]["changes"][kLineUri][0]["newText"], c.fixes[i]);
      EXPECT_EQ(actions[i]["isPreferred"], c.fixes.size() == 1) << c.field;
    }
  }
}

// The actions offered on line `line` of the line description `text`, by title.
std::vector<std::string> titles_on(const std::string& text, int line, json* actions = nullptr) {
  Pair p(text);
  const json a = p.request(
      19, "textDocument/codeAction",
      {{"textDocument", {{"uri", kLineUri}}},
       {"range", {{"start", {{"line", line}, {"character", 0}}}, {"end", {{"line", line}, {"character", 0}}}}},
       {"context", {{"diagnostics", json::array()}}}})["result"];
  std::vector<std::string> titles;
  for (const json& x : a) titles.push_back(x["title"]);
  if (actions != nullptr) *actions = a;
  return titles;
}

TEST(LspQuickFixes, PositionsSnapToTheirCellLinesMoveIntoOrderAndAllSlipsAreFixedAtOnce) {
  const std::string head = "[generale]\r\nlunghezza percorso, 10000\r\n[curve]\r\n";
  // A board at 5010 stands in cell nearest(5010 / 50 + 1) = 101, as one at
  // 5000 does; a gradient at 1030 changes from cell nearest(1030 / 50) = 21, as at 1050.
  EXPECT_EQ(titles_on(head + "[indicazioni]\r\ncartello_indicatore, 5010, (A)\r\n[fine]\r\n", 4),
            std::vector<std::string>{"Snap 5010 to 5000 (the same cell 101)"});
  EXPECT_EQ(titles_on(head + "[pendenze]\r\npendenza, 1030, 2\r\n[fine]\r\n", 4),
            std::vector<std::string>{"Snap 1030 to 1050 (the same cell 21)"});
  EXPECT_TRUE(titles_on(head + "[pendenze]\r\npendenza, 1050, 2\r\n[fine]\r\n", 4).empty());
  // Curves out of order: the one at 500 goes before the one at 1000.
  const std::string curves = head + "curvas1, 1000, 100\r\ncurvas2, 3000, 100\r\ncurvad1, 500, 100\r\n[fine]\r\n";
  json actions;
  EXPECT_EQ(titles_on(curves, 5, &actions),
            std::vector<std::string>{"Move this line into position order (before line 4)"});
  const json& edits = actions[0]["edit"]["changes"][kLineUri];
  EXPECT_EQ(edits[0]["newText"], "curvad1, 500, 100\r\n");
  EXPECT_EQ(edits[0]["range"]["start"]["line"], 3);
  EXPECT_EQ(edits[1]["range"],
            json({{"start", {{"line", 5}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 0}}}}));
  EXPECT_TRUE(titles_on(curves, 4).empty());
  // Two misspellings: each its own fix, and both at once.
  const std::string slips = head + "cruvas1, 1000, 100\r\n[pendenze]\r\npendnza, 0, 0\r\n[fine]\r\n";
  EXPECT_EQ(titles_on(slips, 3, &actions), std::vector<std::string>{"Fix all 2 misspellings in this file"});
  EXPECT_EQ(actions[0]["edit"]["changes"][kLineUri].size(), 2u);
  EXPECT_EQ(actions[0]["edit"]["changes"][kLineUri][1]["newText"], "pendenza");
}

TEST(LspServerFeatures, ADescriptionChangedOnDiskIsReadAgain) {
  Session s;
  s.disk["/d/R_linea.txt"] = "[generale]\r\nlunghezza percorso, 10000\r\n[fine]\r\n";
  s.start();
  s.notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", kServiceUri}, {"version", 1}, {"text", "[generale]\r\nvelocita, 9000, 100\r\n[fine]\r\n"}}}});
  EXPECT_TRUE(s.diagnostics_of(kServiceUri).empty());
  s.disk["/d/R_linea.txt"] = "[generale]\r\nlunghezza percorso, 1000\r\n[fine]\r\n";
  s.notify("workspace/didChangeWatchedFiles", {{"changes", json::array({{{"uri", kLineUri}, {"type", 2}}})}});
  const json d = s.diagnostics_of(kServiceUri);
  ASSERT_EQ(d.size(), 1u) << "the shorter line on disk puts 9000 m off the track";
  EXPECT_EQ(d[0]["code"], 15);
  // A client that can watch files is asked to watch the descriptions.
  Session w;
  w.request(1, "initialize",
            {{"capabilities", {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}}});
  w.notify("initialized", json::object());
  ASSERT_EQ(w.sent.size(), 1u);
  EXPECT_EQ(w.sent[0]["method"], "client/registerCapability");
  EXPECT_EQ(w.sent[0]["params"]["registrations"][0]["registerOptions"]["watchers"].size(), 2u);
}

TEST(LspServerFeatures, AFileOpenedAsUtf8IsToldToBeReopenedAsWindows1252) {
  Session s;
  s.start();
  // "À" read as UTF-8 from its one cp1252 byte becomes U+FFFD.
  s.notify("textDocument/didOpen",
           {{"textDocument",
             {{"uri", kServiceUri},
              {"version", 1},
              {"text", "[generale]\r\n[stazioni]\r\n-- CAPOLUOGO \xEF\xBF\xBD\r\n[fine]\r\n"}}}});
  const json d = s.diagnostics_of(kServiceUri);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["message"], "this file was opened as UTF-8; reopen with Windows-1252");
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["range"]["start"]["line"], 2);
  EXPECT_EQ(d[0]["range"]["start"]["character"], 13);
  const json actions = code_actions(s, kServiceUri, json::array({d[0]}));
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]["command"]["command"], "scenario-builder.reopenWithWindows1252");
  EXPECT_EQ(actions[0]["command"]["arguments"][0], kServiceUri);
}

// The editor shows a file saved as UTF-8 rightly, but compile would not read
// it so: the first letter beyond ASCII is marked while the editor holds the
// file's very bytes, and not once the file on disk is Windows-1252.
TEST(LspServerFeatures, AFileSavedAsUtf8IsMarkedAtItsFirstLetterBeyondAscii) {
  const std::string text = "[generale]\r\n[stazioni]\r\n-- CAPOLUOGO \xC3\x80\r\n[fine]\r\n";
  for (const char* disk : {"", "\xEF\xBB\xBF", "cp1252"}) {
    SCOPED_TRACE(disk);
    Session s;
    const std::string path = kServiceUri.substr(std::string("file://").size());
    s.disk[path] = disk == std::string("cp1252") ? utf8_to_cp1252(text) : disk + text;
    s.start();
    s.notify("textDocument/didOpen", {{"textDocument", {{"uri", kServiceUri}, {"version", 1}, {"text", text}}}});
    const json d = s.diagnostics_of(kServiceUri);
    const auto marked =
        std::find_if(d.begin(), d.end(), [](const json& f) { return f.value("code", "") == "saved-as-utf8"; });
    if (disk == std::string("cp1252")) {
      EXPECT_EQ(marked, d.end()) << d.dump(1);
      continue;
    }
    ASSERT_NE(marked, d.end()) << d.dump(1);
    EXPECT_EQ((*marked)["severity"], 2);
    EXPECT_EQ((*marked)["range"]["start"]["line"], 2);
    EXPECT_EQ((*marked)["range"]["start"]["character"], 13);
    EXPECT_NE((*marked)["message"].get<std::string>().find("--encoding utf-8"), std::string::npos);
  }
}

TEST(LspDiagnostics, AStationWhoseTimeCannotBeKeptIsMarkedAtItsTimeNamingTheEarliest) {
  const std::string line = "[generale]\r\nlunghezza percorso, 20000\r\n[curve]\r\n[fine]\r\n";
  const std::string station = ", 2, 900, 0, 0, 0, 1, 1, 0, 4, 1, 1, 1, ";
  const std::string service =
      "[generale]\r\nnumero vetture, 6\r\npercentuale massa frenata, 120\r\norologio, 14 0 0\r\nvelocita, 0, 100\r\n"
      "[stazioni]\r\nstazione, 1000" +
      station + "14, 0, 0, PRIMA\r\nstazione, 8000" + station + "14, 1, 0, SECONDA\r\nstazione, 15000" + station +
      "14, 8, 40, TERZA\r\n[fine]\r\n";
  Pair p(line, service);
  const json d = p.diagnostics_of(kServiceUri);
  ASSERT_EQ(d.size(), 2u) << d.dump();
  // 7 km at 100 km/h take 4 min 12 s: 14:01 cannot be kept by any train.
  const auto [second, time] = where(service, "14, 1, 0, SECONDA");
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["message"],
            "the time 14:01:00 cannot be kept: no train is here before 14:04:12 (running at the limit "
            "everywhere)");
  EXPECT_EQ(d[0]["range"], json({{"start", {{"line", second}, {"character", time}}},
                                 {"end", {{"line", second}, {"character", time + 8}}}}));
  // 14:08:40 is after the bound but before the train can be there.
  EXPECT_EQ(d[1]["severity"], 2);
  EXPECT_NE(d[1]["message"].get<std::string>().find("not achievable"), std::string::npos) << d[1];
  EXPECT_NE(d[1]["message"].get<std::string>().find("no train before 14:08:24"), std::string::npos) << d[1];
  EXPECT_TRUE(p.diagnostics_of(kLineUri).empty());
}

TEST(LspInlayHints, PositionsShowTheirKilometresAndCellAndStationsTheirArea) {
  Pair p;
  const json line =
      p.request(12, "textDocument/inlayHint",
                {{"textDocument", {{"uri", kLineUri}}},
                 {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99}, {"character", 0}}}}}});
  std::vector<std::string> labels;
  for (const json& h : line["result"]) labels.push_back(h["label"]);
  // A curve fills no cell; a gradient changes from cell nearest(p / 50); a
  // board stands in cell nearest(p / 50 + 1); a mountain's end gets its km.
  EXPECT_EQ(labels, (std::vector<std::string>{"1+000", "0+000 \u00b7 cell 0", "2+000 \u00b7 cell 40", "3+000",
                                              "5+000 \u00b7 cell 101"}));
  const auto [board, column] = where(kLine, "5000");
  EXPECT_EQ(line["result"][4]["position"], json({{"line", board}, {"character", column + 4}}));
  const json service =
      p.request(13, "textDocument/inlayHint",
                {{"textDocument", {{"uri", kServiceUri}}},
                 {"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}}});
  ASSERT_EQ(service["result"].size(), 2u) << service.dump();
  EXPECT_EQ(service["result"][0]["label"], "1+000");
  EXPECT_EQ(service["result"][1]["label"].get<std::string>().rfind("area ", 0), 0u);
}

TEST(LspNavigation, EntriesGoToTheStationWhoseAreaTheyLieInAndBack) {
  Pair p;
  const auto [curve, c] = where(kLine, "curvad2");
  const auto [station, s] = where(kService, "stazione");
  const json def = p.at("textDocument/definition", kLineUri, curve, c);
  ASSERT_EQ(def["result"].size(), 1u) << def.dump();
  EXPECT_EQ(def["result"][0]["uri"], kServiceUri);
  EXPECT_EQ(def["result"][0]["range"]["start"]["line"], station);
  // From the station: the curve in its area, in the other description.
  const json back = p.at("textDocument/definition", kServiceUri, station, s);
  ASSERT_EQ(back["result"].size(), 1u) << back.dump();
  EXPECT_EQ(back["result"][0]["uri"], kLineUri);
  EXPECT_EQ(back["result"][0]["range"]["start"]["line"], curve);
  const json refs = p.request(14, "textDocument/references",
                              {{"textDocument", {{"uri", kServiceUri}}},
                               {"position", {{"line", station}, {"character", s}}},
                               {"context", {{"includeDeclaration", true}}}});
  ASSERT_EQ(refs["result"].size(), 2u) << refs.dump();
  // A board far from any station goes nowhere.
  const auto [board, b] = where(kLine, "cartello");
  EXPECT_TRUE(p.at("textDocument/definition", kLineUri, board, b)["result"].empty());
  // With the line description only on disk, its place is still found.
  Session disk;
  disk.disk["/d/R_linea.txt"] = kLine;
  disk.start();
  disk.notify("textDocument/didOpen", {{"textDocument", {{"uri", kServiceUri}, {"version", 1}, {"text", kService}}}});
  const json from_disk =
      disk.request(15, "textDocument/definition",
                   {{"textDocument", {{"uri", kServiceUri}}}, {"position", {{"line", station}, {"character", s}}}});
  ASSERT_EQ(from_disk["result"].size(), 1u) << from_disk.dump();
  EXPECT_EQ(from_disk["result"][0]["uri"], kLineUri);
}

TEST(LspNavigation, CodeLensesCompileWatchAndOpenTheMapAtEachStation) {
  Pair p;
  const json lenses = p.request(20, "textDocument/codeLens", {{"textDocument", {{"uri", kServiceUri}}}})["result"];
  ASSERT_EQ(lenses.size(), 3u) << lenses.dump();
  EXPECT_EQ(lenses[0]["command"]["command"], "scenario-builder.compile");
  EXPECT_EQ(lenses[1]["command"]["command"], "scenario-builder.watch");
  const auto [station, c] = where(kService, "stazione");
  EXPECT_EQ(lenses[2]["range"]["start"]["line"], station);
  EXPECT_EQ(lenses[2]["command"]["title"], "Open the map here");
  const json& args = lenses[2]["command"]["arguments"];
  EXPECT_EQ(args[0], kServiceUri);
  EXPECT_LE(args[1].get<int>(), 1000);  // the station's area, around its position
  EXPECT_GE(args[2].get<int>(), 1000);
}

TEST(LspNavigation, SectionsFoldAndStationsAreWorkspaceSymbols) {
  Pair p;
  const json folds = p.request(16, "textDocument/foldingRange", {{"textDocument", {{"uri", kServiceUri}}}});
  std::vector<std::pair<int, int>> got;
  for (const json& f : folds["result"]) got.emplace_back(f["startLine"], f["endLine"]);
  // [generale] 0-1, [stazioni] 2-3, [rallentamenti] 4-5; [fine] has nothing under it.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {4, 5}}));
  const json symbols = p.request(17, "workspace/symbol", {{"query", "ors"}});
  ASSERT_EQ(symbols["result"].size(), 1u) << symbols.dump();
  EXPECT_EQ(symbols["result"][0]["name"], "ORSEA");
  EXPECT_EQ(symbols["result"][0]["location"]["uri"], kServiceUri);
  EXPECT_TRUE(p.request(18, "workspace/symbol", {{"query", "nowhere"}})["result"].empty());
}

}  // namespace
}  // namespace sb

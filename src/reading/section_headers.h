// Section headers. The readers give them almost no meaning: "[generale]"
// opens what is read, and in the line description the first header after it
// ends the general section. So a header written wrongly, or one that belongs
// in the other description, can drop lines without a word; these find such
// headers and say what they cost.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/scenario_model.h"

namespace sb {

enum class DescriptionSide { Line, Service };

// What a field that looks like a section header is closest to.
struct HeaderLook {
  std::string nearest;             // "[curve]"; empty when no header name is close
  bool other_description = false;  // `nearest` is a header of the other description only
  bool as_written = false;         // the field is `nearest` in brackets (letter case and blanks aside)
};

// Nothing when the field does not look like a header: it neither begins
// with "[" nor ends with "]", nor is it a header's name alone ("curve").
std::optional<HeaderLook> look_as_header(DescriptionSide side, std::string_view field);

// Watches the keyword fields of one description as its reader takes them,
// and warns about the headers that cost or may cost lines.
class SectionWatch {
 public:
  SectionWatch(ScenarioModel& model, DescriptionSide side) : model_(model), side_(side) {}

  // A preamble field (before "[generale]"): remembers the first that looks
  // like a "[generale]" written wrongly.
  void preamble_field(const std::string& field, const SourcePlace& where);
  // The place of that field, if there was one.
  const std::optional<SourcePlace>& generale_slip() const { return generale_slip_; }
  const std::string& generale_slip_text() const { return generale_slip_text_; }

  // A field of the line description's general section. `ends_section`: the
  // reader takes it as the section's end.
  void general_field(const std::string& field, const SourcePlace& where, bool ends_section);
  // A keyword field where headers mean nothing (the rest of either description).
  void free_field(const std::string& field, const SourcePlace& where);
  // The field given to free_field last began an entry the reader knows.
  void entry_read();
  // The end of the file: `last_line` is its last line and `last_field` the
  // field that ended it, which the readers never examine ("[fine]").
  void finish(int last_line, const std::string& last_field);

 private:
  struct Pending {
    std::string field;
    SourcePlace where;
    HeaderLook look;
    bool entries_read = false;  // entries under it were read all the same
  };
  void close_foreign(int last_unread_line);
  void header_out_of_place(const std::string& field, const SourcePlace& where, const HeaderLook& look);
  void warn(const std::string& message, const SourcePlace& where);

  ScenarioModel& model_;
  DescriptionSide side_;
  std::optional<SourcePlace> generale_slip_;
  std::string generale_slip_text_;
  std::optional<Pending> runs_on_;  // a header that did not end the general section
  std::optional<Pending> foreign_;  // a header of the other description, and the lines under it
};

// "1 line", "3 lines".
std::string count_of_lines(int n);
// "the 1 line after it is not read", "the 3 lines after it are not read".
std::string lines_not_read(int n, std::string_view which);

}  // namespace sb

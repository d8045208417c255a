// The readers take a description as Windows-1252 (cp1252), one byte a
// letter. Saved as UTF-8, an accented letter is two or three bytes and reads
// as two or three other letters ("Città" reads "CittÃ "). The readers watch
// their text fields for such bytes and warn once a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/scenario_model.h"
#include "reading/field_reader.h"

namespace sb {

// Where the first UTF-8 sequence of two or more bytes starts in `text`;
// nothing when there is none, or when a byte of `text` could not be part of
// UTF-8 (then it is cp1252 text whose letters merely look alike).
std::optional<std::size_t> first_utf8_sequence(std::string_view text);

// `text` with each UTF-8 sequence turned into the cp1252 letter it stands
// for; nothing when one stands for a letter beyond U+00FF or below U+00A0.
std::optional<std::string> as_meant(std::string_view text);

class EncodingWatch : public TextWatcher {
 public:
  explicit EncodingWatch(ScenarioModel& model) : model_(model) {}
  void text_field(std::string_view text, const SourcePlace& where) override;

 private:
  ScenarioModel& model_;
  bool first_field_ = true;
  bool warned_ = false;
};

}  // namespace sb

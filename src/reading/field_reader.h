// The lexer both description readers share: the file as one stream of
// comma-separated fields, where a line end counts as a comma.
//
//  - A text field skips leading blanks and runs to the next comma or line
//    end; the separator is consumed with it; trailing blanks are dropped.
//  - An integer field starts at its first non-blank character and ends at a
//    blank, comma or line end; the blanks after it and then one comma or line
//    end are consumed. A field of blanks only reads 0.
//  - Reading when the file is at its end, a number that is not a decimal
//    integer, one that does not fit 32 bits, or a field longer than any
//    record can hold is a run-time failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostics.h"
#include "model/file_door.h"

namespace sb {

constexpr std::size_t kMaxFieldLength = 65535;

// Shown every text field as it is read (the encoding check).
class TextWatcher {
 public:
  virtual ~TextWatcher() = default;
  virtual void text_field(std::string_view text, const SourcePlace& where) = 0;
};

class FieldReader {
 public:
  FieldReader(std::unique_ptr<InputSource> source, std::string file_name);

  // True once every byte of the file has been consumed.
  bool at_end();

  std::string read_text();
  std::int32_t read_int();

  // Where the field just read started (1-based line and column).
  const SourcePlace& place() const { return place_; }
  // Keeps *mirror equal to place(), so a failure after a field was read (a
  // value its target cannot hold) can be reported at that field.
  void mirror_place_to(SourcePlace* mirror) { mirror_ = mirror; }
  void watch_texts(TextWatcher* watcher) { watcher_ = watcher; }

  // The field just read is an entry's keyword. When a value of the entry is
  // then missing from its line, the next line's first field (or the end of
  // the file) fails to read as the value; that is reported at the keyword,
  // where the mistake (most often a missing comma) is.
  void mark_keyword() { keyword_ = place_; }

  // The last line of the file read so far (0 before any byte).
  int last_line() const { return line_start_ ? line_ - 1 : line_; }

 private:
  int peek();
  void advance();
  bool at_line_end();
  void consume_separator();
  void skip_blanks();
  void start_field();
  [[noreturn]] void fail(const std::string& cause, bool past_end = false);

  std::unique_ptr<InputSource> source_;
  // Filled by reads before it is looked at, so never cleared.
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool exhausted_ = false;
  int line_ = 1;
  int column_ = 1;
  bool line_start_ = true;          // nothing but blanks read on this line yet
  bool field_starts_line_ = false;  // the field just read is its line's first
  SourcePlace place_;
  SourcePlace keyword_;
  SourcePlace* mirror_ = nullptr;
  TextWatcher* watcher_ = nullptr;
};

}  // namespace sb

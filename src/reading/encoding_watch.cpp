#include "reading/encoding_watch.h"

namespace sb {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kAdvice = "save the file as Windows-1252 (cp1252), or compile with --encoding utf-8";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence of two or more bytes at `at`; 0 when there is
// none (an ASCII byte or bytes that are not UTF-8).
std::size_t sequence_length(std::string_view s, std::size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t n = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (!continuation(static_cast<unsigned char>(s[at + k]))) return 0;
  }
  return n;
}

}  // namespace

std::optional<std::size_t> first_utf8_sequence(std::string_view text) {
  std::optional<std::size_t> first;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = sequence_length(text, i);
    if (n == 0) return std::nullopt;
    if (!first) first = i;
    i += n;
  }
  return first;
}

std::optional<std::string> as_meant(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 0 : sequence_length(text, i);
    if (n == 0) {
      out += text[i++];
      continue;
    }
    if (n != 2) return std::nullopt;
    const unsigned cp =
        ((static_cast<unsigned char>(text[i]) & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
    // U+00A0 .. U+00FF are the same byte in cp1252; U+0080 .. U+009F are not letters there.
    if (cp < 0xA0) return std::nullopt;
    out += static_cast<char>(cp);
    i += 2;
  }
  return out;
}

void EncodingWatch::text_field(std::string_view field, const SourcePlace& where) {
  std::string_view text = field;
  const bool first = first_field_;
  first_field_ = false;
  if (warned_ || model_.diagnostics.sink == nullptr || !model_.diagnostics.sink->wants_warnings()) return;
  if (first && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    // The mark itself is passed over with the preamble; the letters after it are not.
    text.remove_prefix(kByteOrderMark.size());
    if (!first_utf8_sequence(text)) {
      warned_ = true;
      record_warning(model_,
                     "the file begins with the mark of a file saved as UTF-8; letters beyond plain ASCII in it would "
                     "read wrongly: " +
                         std::string(kAdvice),
                     SourcePlace{where.file, where.line, 1});
      return;
    }
  }
  const auto at = first_utf8_sequence(text);
  if (!at) return;
  warned_ = true;
  SourcePlace place = where;
  place.column += static_cast<int>(static_cast<std::size_t>(text.data() - field.data()) + *at);
  const auto meant = as_meant(text);
  std::string message = "this line was saved as UTF-8: ";
  message +=
      meant ? "'" + *meant + "' reads as '" + std::string(text) + "'" : "it reads as '" + std::string(text) + "'";
  record_warning(model_, message + "; " + std::string(kAdvice), place);
}

}  // namespace sb

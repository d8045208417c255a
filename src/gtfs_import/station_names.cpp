/*
 * Builds a comparison key from a UTF-8 station name. plain_lower maps ASCII letters and digits to
 * lower case, accented Latin letters to plain ones and every other ASCII byte to a space. name_key
 * then splits on whitespace, drops platform numbers, writes out short forms and drops generic
 * words. For example "Bern Bf, Gleis 3" gives "bern": "bf" becomes "bahnhof", which is generic,
 * and "3" follows "gleis".
 */
#include "gtfs_import/station_names.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace sb::gtfs {

namespace {

// Latin letters with marks, as their plain letters.
const std::map<std::string_view, std::string_view>& plain_letters() {
  // Keys are whole UTF-8 sequences, upper and lower case alike, so a capital maps straight to a
  // lower-case plain letter, e.g. "É" to "e".
  static const std::map<std::string_view, std::string_view> kPlain = {
      {"à", "a"},  {"á", "a"}, {"â", "a"},  {"ã", "a"}, {"ä", "a"}, {"å", "a"}, {"æ", "ae"}, {"ç", "c"},  {"è", "e"},
      {"é", "e"},  {"ê", "e"}, {"ë", "e"},  {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"},  {"ñ", "n"},  {"ò", "o"},
      {"ó", "o"},  {"ô", "o"}, {"õ", "o"},  {"ö", "o"}, {"ø", "o"}, {"ù", "u"}, {"ú", "u"},  {"û", "u"},  {"ü", "u"},
      {"ý", "y"},  {"ÿ", "y"}, {"ß", "ss"}, {"À", "a"}, {"Á", "a"}, {"Â", "a"}, {"Ã", "a"},  {"Ä", "a"},  {"Å", "a"},
      {"Æ", "ae"}, {"Ç", "c"}, {"È", "e"},  {"É", "e"}, {"Ê", "e"}, {"Ë", "e"}, {"Ì", "i"},  {"Í", "i"},  {"Î", "i"},
      {"Ï", "i"},  {"Ñ", "n"}, {"Ò", "o"},  {"Ó", "o"}, {"Ô", "o"}, {"Õ", "o"}, {"Ö", "o"},  {"Ø", "o"},  {"Ù", "u"},
      {"Ú", "u"},  {"Û", "u"}, {"Ü", "u"},  {"Ý", "y"}, {"č", "c"}, {"Č", "c"}, {"ć", "c"},  {"Ć", "c"},  {"š", "s"},
      {"Š", "s"},  {"ś", "s"}, {"Ś", "s"},  {"ž", "z"}, {"Ž", "z"}, {"ź", "z"}, {"ż", "z"},  {"Ż", "z"},  {"ř", "r"},
      {"Ř", "r"},  {"ł", "l"}, {"Ł", "l"},  {"ń", "n"}, {"ě", "e"}, {"ę", "e"}, {"ą", "a"},  {"ő", "o"},  {"ű", "u"},
      {"ů", "u"},  {"ď", "d"}, {"ť", "t"},  {"ň", "n"}, {"ğ", "g"}, {"ş", "s"}, {"ı", "i"},  {"œ", "oe"}, {"Œ", "oe"}};
  return kPlain;
}

// Short forms written out, so that both spellings give one key.
const std::map<std::string, std::string>& long_forms() {
  // Applied word by word after plain_lower, so "Hbf" and "hbf." both become "hauptbahnhof";
  // one-letter words are expanded too, so "S Marco" and "San Marco" share "san marco".
  static const std::map<std::string, std::string> kLong = {
      {"hbf", "hauptbahnhof"}, {"bhf", "bahnhof"}, {"bf", "bahnhof"}, {"st", "saint"},      {"ste", "sainte"},
      {"stn", "station"},      {"sta", "station"}, {"ctr", "centre"}, {"center", "centre"}, {"c", "centrale"},
      {"cle", "centrale"},     {"s", "san"},       {"sn", "san"},     {"mt", "mount"},      {"ft", "fort"}};
  return kLong;
}

// Words that say "a station" and nothing of which one.
const std::set<std::string>& generic_words() {
  // Checked after long_forms, so "stn" and "sta" drop out as "station".
  static const std::set<std::string> kGeneric = {"station", "stazione", "gare", "bahnhof", "estacion",
                                                 "railway", "rail",     "stat", "fs",      "halt"};
  return kGeneric;
}

// Words after which a number names a platform or a track of the station.
bool platform_word(const std::string& w) {
  static const std::set<std::string> kPlatform = {"platform", "track", "gleis", "binario", "quai",
                                                  "voie",     "bin",   "gl",    "plat",    "anden"};
  return kPlatform.count(w) > 0;
}

std::string plain_lower(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // The loop below extends end over bytes of the form 10xxxxxx, so each step takes one whole
    // UTF-8 letter.
    std::size_t end = i + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string_view letter(utf8.data() + i, end - i);
    i = end;
    if (letter.size() == 1) {
      const auto c = static_cast<unsigned char>(letter[0]);
      // Any ASCII punctuation or space becomes a space, which splits words: "St.-Gallen" becomes
      // "st  gallen".
      out += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : ' ';
      continue;
    }
    const auto it = plain_letters().find(letter);
    // A letter of another script keeps itself: it still compares equal.
    out += it != plain_letters().end() ? std::string(it->second) : std::string(letter);
  }
  return out;
}

}  // namespace

std::string name_key(const std::string& utf8) {
  std::istringstream words(plain_lower(utf8));
  std::vector<std::string> kept;
  std::string w;
  bool after_platform = false;
  while (words >> w) {
    if (platform_word(w)) {
      after_platform = true;
      continue;
    }
    // Digit words after a platform word are dropped, and after_platform stays set through them, so
    // "Gleis 1 2" drops both numbers; the first other word clears it.
    if (after_platform && std::isdigit(static_cast<unsigned char>(w[0]))) continue;
    after_platform = false;
    const auto it = long_forms().find(w);
    if (it != long_forms().end()) w = it->second;
    if (generic_words().count(w) == 0) kept.push_back(w);
  }
  std::string key;
  // Kept words are joined by single spaces, so "St.-Gallen" ends as "saint gallen".
  for (const std::string& k : kept) key += (key.empty() ? "" : " ") + k;
  // A name of generic words only ("Station") is its own key.
  return key.empty() ? plain_lower(utf8) : key;
}

}  // namespace sb::gtfs

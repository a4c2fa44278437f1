/*
 * Turns dictionary codes into names for people, and keeps two lists, one of languages and one of
 * personal words, as text files with one entry per line. Both lists are read the same way:
 * read_file() gets the bytes, each_line() cuts them up, and a check drops unfit lines and repeats
 * while the order stays. Writing goes through lines_text() and an atomic file write. Nothing is
 * cached between calls, so add_word() reads the file again each time before it merges and writes.
 */
#include "tovra/service/spelling_choice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <utility>

#include "kestu/util/atomic_file.hpp"
#include "kestu/util/utf8.hpp"

namespace tovra::service {

namespace {

using Names = std::pair<std::string_view, std::string_view>;

// clang-format off
// The languages hunspell dictionaries are commonly installed for (ISO 639), by code.
constexpr std::array kLanguages = std::to_array<Names>({
    {"af", "Afrikaans"}, {"an", "Aragonese"}, {"ar", "Arabic"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bn", "Bengali"}, {"bo", "Tibetan"}, {"br", "Breton"}, {"bs", "Bosnian"}, {"ca", "Catalan"},
    {"cs", "Czech"}, {"cy", "Welsh"}, {"da", "Danish"}, {"de", "German"}, {"el", "Greek"},
    {"en", "English"}, {"eo", "Esperanto"}, {"es", "Spanish"}, {"et", "Estonian"}, {"eu", "Basque"},
    {"fa", "Persian"}, {"fi", "Finnish"}, {"fo", "Faroese"}, {"fr", "French"}, {"fy", "Western Frisian"},
    {"ga", "Irish"}, {"gd", "Scottish Gaelic"}, {"gl", "Galician"}, {"gu", "Gujarati"}, {"gug", "Guarani"},
    {"he", "Hebrew"}, {"hi", "Hindi"}, {"hr", "Croatian"}, {"hu", "Hungarian"}, {"hy", "Armenian"},
    {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"}, {"ka", "Georgian"}, {"kk", "Kazakh"},
    {"kmr", "Kurmanji Kurdish"}, {"ko", "Korean"}, {"la", "Latin"}, {"lo", "Lao"}, {"lt", "Lithuanian"},
    {"lv", "Latvian"}, {"mk", "Macedonian"}, {"ml", "Malayalam"}, {"mn", "Mongolian"}, {"mr", "Marathi"},
    {"nb", "Norwegian Bokmål"}, {"ne", "Nepali"}, {"nl", "Dutch"}, {"nn", "Norwegian Nynorsk"},
    {"no", "Norwegian"}, {"oc", "Occitan"}, {"pl", "Polish"}, {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"}, {"si", "Sinhala"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"sq", "Albanian"},
    {"sr", "Serbian"}, {"sv", "Swedish"}, {"sw", "Swahili"}, {"ta", "Tamil"}, {"te", "Telugu"},
    {"th", "Thai"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"uz", "Uzbek"}, {"vi", "Vietnamese"},
    {"zu", "Zulu"},
});

// The regions those dictionaries are made for (ISO 3166), by code.
constexpr std::array kRegions = std::to_array<Names>({
    {"AD", "Andorra"}, {"AG", "Antigua and Barbuda"}, {"AR", "Argentina"}, {"AT", "Austria"},
    {"AU", "Australia"}, {"BA", "Bosnia and Herzegovina"}, {"BE", "Belgium"}, {"BO", "Bolivia"},
    {"BR", "Brazil"}, {"BS", "Bahamas"}, {"BW", "Botswana"}, {"BY", "Belarus"}, {"BZ", "Belize"},
    {"CA", "Canada"}, {"CH", "Switzerland"}, {"CL", "Chile"}, {"CN", "China"}, {"CO", "Colombia"},
    {"CR", "Costa Rica"}, {"CU", "Cuba"}, {"CZ", "Czechia"}, {"DE", "Germany"}, {"DK", "Denmark"},
    {"DO", "Dominican Republic"}, {"EC", "Ecuador"}, {"EE", "Estonia"}, {"ES", "Spain"}, {"FI", "Finland"},
    {"FR", "France"}, {"GB", "United Kingdom"}, {"GH", "Ghana"}, {"GR", "Greece"}, {"GT", "Guatemala"},
    {"HK", "Hong Kong"}, {"HN", "Honduras"}, {"HR", "Croatia"}, {"HU", "Hungary"}, {"ID", "Indonesia"},
    {"IE", "Ireland"}, {"IL", "Israel"}, {"IN", "India"}, {"IS", "Iceland"}, {"IT", "Italy"},
    {"JM", "Jamaica"}, {"JP", "Japan"}, {"KR", "South Korea"}, {"LI", "Liechtenstein"},
    {"LT", "Lithuania"}, {"LU", "Luxembourg"}, {"LV", "Latvia"}, {"MC", "Monaco"}, {"MX", "Mexico"},
    {"MY", "Malaysia"}, {"NA", "Namibia"}, {"NG", "Nigeria"}, {"NI", "Nicaragua"}, {"NL", "Netherlands"},
    {"NO", "Norway"}, {"NZ", "New Zealand"}, {"PA", "Panama"}, {"PE", "Peru"}, {"PH", "Philippines"},
    {"PL", "Poland"}, {"PR", "Puerto Rico"}, {"PT", "Portugal"}, {"PY", "Paraguay"}, {"RO", "Romania"},
    {"RS", "Serbia"}, {"RU", "Russia"}, {"SE", "Sweden"}, {"SG", "Singapore"}, {"SI", "Slovenia"},
    {"SK", "Slovakia"}, {"SV", "El Salvador"}, {"TR", "Turkey"}, {"TT", "Trinidad and Tobago"},
    {"TW", "Taiwan"}, {"UA", "Ukraine"}, {"US", "United States"}, {"UY", "Uruguay"}, {"VE", "Venezuela"},
    {"ZA", "South Africa"}, {"ZW", "Zimbabwe"},
});
// clang-format on

template <std::size_t N>
std::string_view find_name(const std::array<Names, N>& table, std::string_view code) {
  // A plain search from the front, so the tables need no sorted order. An empty result means the
  // code is not listed, which works because no entry has an empty name.
  const auto it = std::find_if(table.begin(), table.end(), [&](const Names& n) { return n.first == code; });
  return it == table.end() ? std::string_view{} : it->second;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Calling str() on the moved stream lets the text be taken out of it instead of copied.
  return std::move(text).str();
}

// Each line of `text` without its line break ("\n" or "\r\n").
template <typename F>
void each_line(std::string_view text, F&& f) {
  // A line break at the very end starts no further line: "a\n" gives "a" alone, while "a\n\nb"
  // gives "a", an empty line and "b". An empty text gives no line at all.
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a line break `end` is npos, and substr then takes all that is left.
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    f(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string lines_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out.append(l).push_back('\n');
  return out;
}

// The code point that starts `s` and its length in bytes; `s` is valid UTF-8.
std::pair<char32_t, std::size_t> decode(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  // The first byte tells the length, and the shifted mask keeps only its payload bits. For the
  // bytes C3 A9, n is 2 and the mask is 0x1F, so c starts as 3; the second byte adds 0x29, and (3
  // << 6) | 0x29 is U+00E9. No bounds are checked, so `s` must be neither empty nor cut off inside
  // a character.
  const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return {c, n};
}

// Unicode's white space and the control characters, which would split a line or hide in one.
bool is_space_or_control(char32_t c) {
  // The second range takes in DEL, the C1 controls and the no-break space. U+200B and U+FEFF have
  // no width, so two words that differ only by one of them would look the same.
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::string language_name(std::string_view code) {
  // Only the first separator splits, so everything after it counts as the region: "de_DE_frami"
  // leaves "DE_frami", which is not two capitals, and the code comes back unchanged. Without a
  // separator the whole code is looked up as the language.
  const auto split = code.find_first_of("_-");
  const std::string_view language = find_name(kLanguages, code.substr(0, split));
  if (language.empty()) return std::string(code);
  if (split == std::string_view::npos) return std::string(language);
  const std::string_view region = code.substr(split + 1);
  const bool region_code =
      region.size() == 2 && std::all_of(region.begin(), region.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!region_code) return std::string(code);
  const std::string_view region_name = find_name(kRegions, region);
  return fmt::format("{} ({})", language, region_name.empty() ? region : region_name);
}

// Letters and digits are compared as ASCII ranges, so the locale has no say and bytes above 0x7F
// are refused. A space or line break is refused too, which keeps a code on one line of the file.
bool is_language_code(std::string_view code) {
  return !code.empty() && code.size() <= 64 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '@' || c == '.';
  });
}

std::vector<std::string> read_languages(std::string_view text) {
  std::vector<std::string> languages;
  each_line(text, [&](std::string_view line) {
    // The whole line must be a code: "en_US " with a trailing space is skipped, not trimmed.
    if (is_language_code(line) && std::find(languages.begin(), languages.end(), line) == languages.end())
      languages.emplace_back(line);
  });
  return languages;
}

std::string languages_text(const std::vector<std::string>& languages) { return lines_text(languages); }

std::optional<std::vector<std::string>> load_languages(const std::filesystem::path& file) {
  auto text = read_file(file);
  // Kept apart from an empty list, which would say that the person chose to have no language
  // checked.
  if (!text) return std::nullopt;
  return read_languages(*text);
}

kestu::Result<> save_languages(const std::filesystem::path& file, const std::vector<std::string>& languages) {
  // The codes are written as they are given. They should pass is_language_code() beforehand,
  // because read_languages() drops a line that does not.
  if (auto r = kestu::util::write_file_atomically(file, languages_text(languages)); !r)
    return kestu::fail(kestu::ErrorKind::Io, r.error().message);
  return {};
}

bool is_acceptable_word(std::string_view word) {
  // The order of the tests matters: front() needs a word that is not empty, and decode() below
  // needs valid UTF-8. The limit counts bytes, so 50 letters of two bytes each just fit.
  if (word.empty() || word.size() > 100 || word.front() == '#' || !kestu::util::utf8::is_valid(word)) return false;
  for (std::size_t i = 0; i < word.size();) {
    const auto [c, n] = decode(word.substr(i));
    if (is_space_or_control(c)) return false;
    // Moves on by whole characters, so decode() always starts at a first byte and never in the
    // middle of one.
    i += n;
  }
  return true;
}

std::vector<std::string> read_words(std::string_view text) {
  std::vector<std::string> words;
  each_line(text, [&](std::string_view line) {
    // The same check as in add_word(), so a word accepted there is also found again when the file
    // is read.
    if (is_acceptable_word(line) && std::find(words.begin(), words.end(), line) == words.end())
      words.emplace_back(line);
  });
  return words;
}

std::string words_text(const std::vector<std::string>& words) { return lines_text(words); }

bool merge_words(std::vector<std::string>& words, const std::vector<std::string>& more) {
  bool added = false;
  // `words` grows during the loop, so a word that stands twice in `more` is appended once.
  for (const auto& w : more)
    if (std::find(words.begin(), words.end(), w) == words.end()) {
      words.push_back(w);
      added = true;
    }
  return added;
}

std::vector<std::string> load_words(const std::filesystem::path& file) {
  auto text = read_file(file);
  return text ? read_words(*text) : std::vector<std::string>{};
}

kestu::Result<std::vector<std::string>> add_word(const std::filesystem::path& file, std::string_view word) {
  if (!is_acceptable_word(word))
    return kestu::fail(kestu::ErrorKind::InvalidArgs, "a word for the dictionary is one line of text");
  // Read just before the write, so the merge starts from the words the file holds now and not from
  // a list the caller loaded earlier.
  auto words = load_words(file);
  // A word that is already there leaves the file untouched, and the call still succeeds with the
  // full list.
  if (!merge_words(words, {std::string(word)})) return words;
  if (auto r = kestu::util::write_file_atomically(file, words_text(words)); !r)
    return kestu::fail(kestu::ErrorKind::Io, r.error().message);
  return words;
}

}  // namespace tovra::service

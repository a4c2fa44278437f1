#pragma once
// What the person chose about spell checking, kept for the next start: the languages checked
// in the text fields (one dictionary name per line, "spelling-languages") and the words added
// to the dictionary (one word per line, "spelling-words"), both in the client's config
// directory. The names the Languages menu shows for dictionary names live here too.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/error.hpp"

namespace tovra::service {

// The file names in the client's config directory.
inline constexpr const char* kSpellingLanguagesFile = "spelling-languages";
inline constexpr const char* kSpellingWordsFile = "spelling-words";

// The name a person reads for a dictionary's language code ("en_US" → "English (United
// States)", "fr" → "French"). A known language in an unknown region keeps the region's code
// ("English (ZZ)"); an unknown language, or a code with more than a language and a region
// ("de_DE_frami"), is shown as the code itself.
[[nodiscard]] std::string language_name(std::string_view code);

// Whether `code` can name a dictionary: letters, digits, "_", "-", "@" and "." only, at most
// 64 bytes, and not empty.
[[nodiscard]] bool is_language_code(std::string_view code);

// The languages of the file's text, in order and each once; lines that name no language are
// skipped. An empty text is an empty choice (no language checked).
[[nodiscard]] std::vector<std::string> read_languages(std::string_view text);
[[nodiscard]] std::string languages_text(const std::vector<std::string>& languages);
// The stored choice; nothing when no choice was ever stored (or the file cannot be read).
[[nodiscard]] std::optional<std::vector<std::string>> load_languages(const std::filesystem::path& file);
// Written atomically; a failure is ErrorKind::Io.
kestu::Result<> save_languages(const std::filesystem::path& file, const std::vector<std::string>& languages);

// Whether a word may be kept in the personal word list: valid UTF-8 of at most 100 bytes, no
// white space or control character (it is one line of the file), and not starting with "#",
// which the spell checker's own word lists read as a comment.
[[nodiscard]] bool is_acceptable_word(std::string_view word);

// The words of the file's text in order and each once; a line with "\r\n" at its end counts
// without the "\r", and lines that are no acceptable word are skipped.
[[nodiscard]] std::vector<std::string> read_words(std::string_view text);
[[nodiscard]] std::string words_text(const std::vector<std::string>& words);
// `words` with those of `more` it lacks appended, in their order; true when any was new.
bool merge_words(std::vector<std::string>& words, const std::vector<std::string>& more);
// The file's words; none without a file.
[[nodiscard]] std::vector<std::string> load_words(const std::filesystem::path& file);
// Adds `word` to the file, merged with what the file holds now (so that words another hand put
// there stay), and returns every word it then holds. An unacceptable word is
// ErrorKind::InvalidArgs; a failed write is ErrorKind::Io and leaves the file as it was.
kestu::Result<std::vector<std::string>> add_word(const std::filesystem::path& file, std::string_view word);

}  // namespace tovra::service

// What the client keeps about spell checking: the names the Languages menu shows, the chosen
// languages and the personal word list, each read from damaged files without trusting them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tovra/service/spelling_choice.hpp"
#include "support/scratch_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovra::service;

TEST(SpellingChoice, NamesLanguagesAsAPersonReadsThem) {
  const struct {
    const char* code;
    const char* name;
  } cases[] = {
      {"en_US", "English (United States)"},
      {"de_DE", "German (Germany)"},
      {"fr", "French"},
      {"fr_CH", "French (Switzerland)"},
      {"pt-BR", "Portuguese (Brazil)"},
      {"nb_NO", "Norwegian Bokmål (Norway)"},
      {"en_ZZ", "English (ZZ)"},       // a known language in a region the table lacks
      {"xx_YY", "xx_YY"},              // an unknown language
      {"de_DE_frami", "de_DE_frami"},  // more than a language and a region
      {"en_us", "en_us"},              // no region code
      {"sr_RS@latin", "sr_RS@latin"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(language_name(c.code), c.name) << c.code;
}

TEST(SpellingChoice, ReadsLanguageLinesAndSkipsWhatNamesNone) {
  const struct {
    std::string text;
    std::vector<std::string> languages;
  } cases[] = {
      {"", {}},
      {"\n", {}},
      {"en_US\n", {"en_US"}},
      {"en_US\r\nde_DE", {"en_US", "de_DE"}},
      {"fr\nen_US\nfr\n", {"fr", "en_US"}},       // each once, first place kept
      {"en US\n../x\n\xff\nde_DE\n", {"de_DE"}},  // damaged lines
      {std::string(65, 'a') + "\nfr\n", {"fr"}},  // too long
  };
  for (const auto& c : cases) EXPECT_EQ(read_languages(c.text), c.languages) << c.text;
  EXPECT_EQ(languages_text({"en_US", "de_DE"}), "en_US\nde_DE\n");
  EXPECT_EQ(languages_text({}), "");
}

TEST(SpellingChoice, AcceptsOneLineWordsOnly) {
  const struct {
    std::string word;
    bool ok;
  } cases[] = {
      {"Helo", true},
      {"Kestu's", true},
      {"Straße", true},
      {"日本語", true},
      {"e-mail", true},
      {"", false},
      {"two words", false},
      {"line\nbreak", false},
      {"tab\t", false},
      {"cr\r", false},
      {"nb\xC2\xA0sp", false},        // no-break space
      {"ideo\xE3\x80\x80sp", false},  // ideographic space
      {"bom\xEF\xBB\xBF", false},
      {"\x7F", false},
      {"#comment", false},
      {"bad\xFF", false},
      {std::string(100, 'a'), true},
      {std::string(101, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_acceptable_word(c.word), c.ok) << c.word;
}

TEST(SpellingChoice, ReadsAndMergesWordLists) {
  EXPECT_EQ(read_words("Helo\r\nKestu\n\nHelo\nnot one\n#x\nTovra"),
            (std::vector<std::string>{"Helo", "Kestu", "Tovra"}));
  std::vector<std::string> words{"a", "b"};
  EXPECT_FALSE(merge_words(words, {"b", "a"}));
  EXPECT_TRUE(merge_words(words, {"c", "a", "d"}));
  EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(words_text(words), "a\nb\nc\nd\n");
}

using SpellingFilesTest = kestu::testing::ScratchTest;

TEST_F(SpellingFilesTest, StoredLanguagesTellNoChoiceFromAnEmptyOne) {
  const fs::path file = dir_ / "config" / kSpellingLanguagesFile;
  EXPECT_FALSE(load_languages(file)) << "nothing stored: the default languages apply";
  ASSERT_TRUE(save_languages(file, {"en_US", "de_DE"}));
  EXPECT_EQ(contents(file), "en_US\nde_DE\n");
  EXPECT_EQ(load_languages(file), (std::vector<std::string>{"en_US", "de_DE"}));
  ASSERT_TRUE(save_languages(file, {}));
  EXPECT_EQ(load_languages(file), std::vector<std::string>{}) << "every language turned off stays off";
}

TEST_F(SpellingFilesTest, AddingAWordKeepsWhatTheFileHolds) {
  const fs::path file = dir_ / kSpellingWordsFile;
  EXPECT_TRUE(load_words(file).empty());
  ASSERT_EQ(add_word(file, "Helo"), std::vector<std::string>{"Helo"});
  // Another hand adds a word, and a damaged line, between the client's additions.
  std::ofstream(file, std::ios::app) << "Kestu\nnot a word\n";
  auto words = add_word(file, "Tovra");
  ASSERT_TRUE(words);
  EXPECT_EQ(*words, (std::vector<std::string>{"Helo", "Kestu", "Tovra"}));
  EXPECT_EQ(contents(file), "Helo\nKestu\nTovra\n");
  EXPECT_EQ(add_word(file, "Helo"), *words) << "a word already there is no change";

  auto refused = add_word(file, "two words");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), kestu::ErrorKind::InvalidArgs);
  EXPECT_EQ(contents(file), "Helo\nKestu\nTovra\n");
}

TEST_F(SpellingFilesTest, AFailedWriteIsAnIoError) {
  // A directory where the file belongs cannot be replaced, even by root.
  const fs::path file = dir_ / kSpellingWordsFile;
  fs::create_directories(file / "inside");
  auto failed = add_word(file, "Tovra");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), kestu::ErrorKind::Io);
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  EXPECT_FALSE(save_languages(file, {"en_US"}));
}

}  // namespace

#pragma once
// The spell checker's dictionaries as WebKit's checker (enchant) has them: which are installed,
// and the words a person added, taught to enchant's personal dictionary of each language.
// WebKitGTK offers no call for either: its spell checker takes enchant's language names, and
// enchant's personal dictionaries are files that every checker of the same language, WebKit's
// included, reads again when they change.
#include <string>
#include <vector>

namespace tovra::native {

// The names of the installed dictionaries ("en_US", "fr"), as enchant and so
// webkit_web_context_set_spell_checking_languages take them, each once. Main thread; fast
// (enchant's providers list their files, no dictionary is loaded).
[[nodiscard]] std::vector<std::string> installed_dictionaries();

// Adds `words` to the personal dictionary of each of `languages` that lacks them, on a worker
// (loading a dictionary takes a while); languages without a dictionary are passed over.
void teach_dictionaries(std::vector<std::string> languages, std::vector<std::string> words);

}  // namespace tovra::native

#include "tovra/native/dictionaries.hpp"

#include <enchant.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "kestu/util/task/boundary.hpp"
#include "kestu/util/task/workers.hpp"

namespace tovra::native {

namespace {

// One broker each time: a broker serves one thread at a time, and these calls are rare.
class Broker {
 public:
  Broker() : broker_(enchant_broker_init()) {}
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;
  ~Broker() {
    if (broker_) enchant_broker_free(broker_);
  }
  EnchantBroker* get() const { return broker_; }

 private:
  EnchantBroker* broker_;
};

// Where enchant keeps a language's personal dictionary.
std::filesystem::path personal_dictionary(const std::string& language) {
  const char* dir = std::getenv("ENCHANT_CONFIG_DIR");
  const std::filesystem::path base = dir && *dir ? std::filesystem::path(dir)
                                                 : std::filesystem::path(g_get_user_config_dir()) / "enchant";
  return base / (language + ".dic");
}

std::optional<time_t> modified_second(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

// A checker reads its personal dictionary again when the file's time of change differs, in
// whole seconds, from when it last read it; a word added within the second of the last change
// (the file is made when a language is turned on) would otherwise stay unknown to it until the
// next start.
void mark_changed(const std::filesystem::path& file, std::optional<time_t> before) {
  if (!before || modified_second(file) != before) return;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {*before + 1, 0}};
  (void)::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

std::vector<std::string> installed_dictionaries() {
  std::vector<std::string> names;
  Broker broker;
  if (!broker.get()) return names;
  enchant_broker_list_dicts(
      broker.get(),
      [](const char* tag, const char*, const char*, const char*, void* data) {
        auto& out = *static_cast<std::vector<std::string>*>(data);
        // Called from C: nothing may be thrown through it.
        (void)kestu::util::guarded("list dictionaries", [&] {
          if (tag && std::find(out.begin(), out.end(), tag) == out.end()) out.emplace_back(tag);
        });
      },
      &names);
  return names;
}

void teach_dictionaries(std::vector<std::string> languages, std::vector<std::string> words) {
  if (languages.empty() || words.empty()) return;
  (void)kestu::util::workers().spawn([languages = std::move(languages), words = std::move(words)] {
    (void)kestu::util::guarded("teach the dictionaries", [&] {
      Broker broker;
      if (!broker.get()) return;
      for (const auto& language : languages) {
        if (!enchant_broker_dict_exists(broker.get(), language.c_str())) continue;
        EnchantDict* dict = enchant_broker_request_dict(broker.get(), language.c_str());
        if (!dict) continue;
        const auto file = personal_dictionary(language);
        const auto before = modified_second(file);
        bool added = false;
        for (const auto& word : words)
          if (!enchant_dict_is_added(dict, word.data(), static_cast<ssize_t>(word.size()))) {
            enchant_dict_add(dict, word.data(), static_cast<ssize_t>(word.size()));
            added = true;
          }
        enchant_broker_free_dict(broker.get(), dict);
        if (added) mark_changed(file, before);
      }
    });
  });
}

}  // namespace tovra::native

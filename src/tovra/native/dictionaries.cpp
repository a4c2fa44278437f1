#include "tovra/native/dictionaries.hpp"

#include <enchant.h>

#include <algorithm>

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
        for (const auto& word : words)
          if (!enchant_dict_is_added(dict, word.data(), static_cast<ssize_t>(word.size())))
            enchant_dict_add(dict, word.data(), static_cast<ssize_t>(word.size()));
        enchant_broker_free_dict(broker.get(), dict);
      }
    });
  });
}

}  // namespace tovra::native

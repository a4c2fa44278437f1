#pragma once
// Web views without a display: each records the scripts it is asked to evaluate, and can be
// told to fail.
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "kestu/event/listeners.hpp"
#include "kestu/desktop/script_batch.hpp"

namespace kestu::testing {

// The program a web view runs for one delivery evaluated alone.
inline std::string delivery_program(std::string_view event, std::string_view payload, std::vector<EventId> ids) {
  return "__internal_unstable_listeners_function_id__([" + event_delivery(event, payload, ids) + "])";
}

class FakePages {
 public:
  explicit FakePages(std::vector<std::string> labels) : labels_(std::move(labels)) {}

  PageEndpoint endpoint(const std::string& label) {
    return PageEndpoint{label, [this, label](PageScript script) -> Result<> {
                          std::lock_guard lock(mutex_);
                          if (failing_.contains(label)) return fail(Error::other("evaluation failed in " + label));
                          // Kept as the program the web view would run for this script alone.
                          scripts_[label].push_back(
                              runtime::program_of({std::move(script.text), script.joinable, {}, script.call}));
                          joinable_[label].push_back(script.joinable);
                          return {};
                        }};
  }
  // The page of web view `label` showing its document `document`; each label is its own web view.
  runtime::PageId page(const std::string& label, std::uint64_t document = 0) const {
    const auto at = std::find(labels_.begin(), labels_.end(), label);
    return {static_cast<runtime::WebviewId>(at - labels_.begin()), document};
  }
  PageEndpoints source() {
    return [this] {
      std::vector<PageEndpoint> out;
      for (const auto& label : labels_) out.push_back(endpoint(label));
      return out;
    };
  }
  void fail_in(const std::string& label) {
    std::lock_guard lock(mutex_);
    failing_.insert(label);
  }
  std::vector<std::string> scripts(const std::string& label) {
    std::lock_guard lock(mutex_);
    return scripts_[label];
  }
  // For each script, whether it was offered for joining with others.
  std::vector<bool> joinable(const std::string& label) {
    std::lock_guard lock(mutex_);
    return joinable_[label];
  }
  void clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    joinable_.clear();
  }

 private:
  std::vector<std::string> labels_;
  std::mutex mutex_;
  std::set<std::string> failing_;
  std::map<std::string, std::vector<std::string>> scripts_;
  std::map<std::string, std::vector<bool>> joinable_;
};

}  // namespace kestu::testing

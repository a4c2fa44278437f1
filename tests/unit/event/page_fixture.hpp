#pragma once
// Web views without a display: each records the scripts it is asked to evaluate, and can be
// told to fail.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/event/listeners.hpp"

namespace kestu::testing {

class FakePages {
 public:
  explicit FakePages(std::vector<std::string> labels) : labels_(std::move(labels)) {}

  PageEndpoint endpoint(const std::string& label) {
    return PageEndpoint{label, [this, label](const std::string& script, bool joinable) -> Result<> {
                          std::lock_guard lock(mutex_);
                          if (failing_.contains(label)) return fail(Error::other("evaluation failed in " + label));
                          scripts_[label].push_back(script);
                          joinable_[label].push_back(joinable);
                          return {};
                        }};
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

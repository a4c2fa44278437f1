#pragma once
// Web contexts shared by every web view with the same data directory.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kestu::runtime {

class WebContextStore {
 public:
  WebContextStore() = default;
  WebContextStore(const WebContextStore&) = delete;
  WebContextStore& operator=(const WebContextStore&) = delete;
  ~WebContextStore();

 private:
  friend struct WebContextAccess;
  struct Entry;
  std::mutex mutex_;
  std::map<std::optional<std::string>, Entry*> contexts_;
};

}  // namespace kestu::runtime

#pragma once
// Web contexts shared by every web view with the same data directory. Only the first context
// of the process may be driven by automation, and only when the environment asks for it.
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "kestu/util/glib.hpp"

namespace kestu::runtime {

class WebContextStore {
 public:
  struct Key {
    std::optional<std::string> data_directory;
    bool incognito = false;
    auto operator<=>(const Key&) const = default;
  };

  struct Acquired {
    WebKitWebContext* context;  // owned by the store
    bool automation;
  };

  WebContextStore() = default;
  WebContextStore(const WebContextStore&) = delete;
  WebContextStore& operator=(const WebContextStore&) = delete;

  // The context for this key, created on first use, with `label` recorded as one of its users.
  // `register_schemes` runs with the store locked, so two creations never race on a context.
  Acquired acquire(const Key& key, const std::string& label,
                   const std::function<void(WebKitWebContext*, std::set<std::string>& registered, bool created, bool automation)>&
                       register_schemes);
  void release(const Key& key, const std::string& label);

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] std::set<std::string> users(const Key& key) const;

 private:
  struct Entry {
    util::GObjectPtr<WebKitWebContext> context;
    std::set<std::string> referenced_by_webviews;
    std::set<std::string> registered_custom_protocols;
    bool automation = false;
  };
  mutable std::mutex mutex_;
  std::map<Key, Entry> contexts_;
};

// Whether the environment asks for automation: KESTU_WEBVIEW_AUTOMATION is exactly "true".
[[nodiscard]] bool automation_requested();

}  // namespace kestu::runtime

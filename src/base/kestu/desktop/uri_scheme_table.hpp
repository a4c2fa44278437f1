#pragma once
// The custom URI schemes registered with the builder or by plugins. Plugins may add schemes
// while the application runs (a plugin registered through AppHandle::plugin), while the main
// thread reads the table to judge a caller's origin and to prepare web views; so it is behind
// a lock of its own, held only for one insertion or lookup.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "kestu/desktop/uri_scheme.hpp"

namespace kestu {

class UriSchemeTable {
 public:
  using Map = std::map<std::string, UriSchemeHandler, std::less<>>;

  UriSchemeTable() = default;
  UriSchemeTable(const UriSchemeTable&) = delete;
  UriSchemeTable& operator=(const UriSchemeTable&) = delete;

  // Replaces the whole table (the builder's schemes, when the application is built).
  template <class M>
  UriSchemeTable& operator=(M&& schemes) {
    Map next(schemes.begin(), schemes.end());
    std::lock_guard lock(mutex_);
    schemes_.swap(next);
    return *this;
  }

  // Replaces an existing handler of that name.
  void insert_or_assign(std::string scheme, UriSchemeHandler handler) {
    std::lock_guard lock(mutex_);
    schemes_.insert_or_assign(std::move(scheme), std::move(handler));
  }
  // Keeps an existing handler of that name.
  void emplace(std::string scheme, UriSchemeHandler handler) {
    std::lock_guard lock(mutex_);
    schemes_.emplace(std::move(scheme), std::move(handler));
  }
  // Whether a handler is registered for the scheme.
  [[nodiscard]] bool contains(std::string_view scheme) const {
    std::lock_guard lock(mutex_);
    return schemes_.find(scheme) != schemes_.end();
  }
  // A copy to hand on: the handlers are shared, and the lock is not held while it is used.
  [[nodiscard]] Map snapshot() const {
    std::lock_guard lock(mutex_);
    return schemes_;
  }
  // The handlers are released after the lock, so one that holds the table cannot deadlock.
  void clear() {
    Map gone;
    std::lock_guard lock(mutex_);
    schemes_.swap(gone);
  }

 private:
  mutable std::mutex mutex_;
  Map schemes_;
};

}  // namespace kestu

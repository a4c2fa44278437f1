#pragma once
// Numeric handles that pages hold on native objects (images, menus). One table per web view,
// per window and for the application; each has its own lock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "kestu/error.hpp"

namespace kestu {

using ResourceId = std::uint32_t;

class Resource {
 public:
  virtual ~Resource() = default;
  // The type's name, for diagnostics.
  [[nodiscard]] virtual std::string_view resource_name() const = 0;
  // Runs when the resource is closed by id or its table is cleared; by default the table's
  // reference is simply let go.
  virtual void close() {}
};

// Draws candidate ids; the default draws from the operating system's random source and ends
// the program with "failed to get random bytes" if that fails.
using ResourceIdSource = std::function<ResourceId()>;
// The default id source.
[[nodiscard]] ResourceId random_resource_id();

class ResourceTable {
 public:
  // Ids drawn from the operating system's random source; tests pass a source of their own.
  ResourceTable() : ResourceTable(random_resource_id) {}
  explicit ResourceTable(ResourceIdSource source) : source_(std::move(source)) {}
  ResourceTable(const ResourceTable&) = delete;
  ResourceTable& operator=(const ResourceTable&) = delete;

  // A fresh id: drawn again while the table already holds it, so nothing is ever replaced.
  ResourceId add(std::shared_ptr<Resource> resource);

  // The resource under `rid` as a T; a missing id or one of another type is the bad-id error.
  template <class T>
  [[nodiscard]] Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto any = get_any(rid);
    if (!any) return fail(std::move(any.error()));
    auto typed = std::dynamic_pointer_cast<T>(*any);
    if (!typed) return fail(Error::bad_resource_id(rid));
    return typed;
  }
  // The resource under `rid` whatever its type; a missing id is the bad-id error.
  [[nodiscard]] Result<std::shared_ptr<Resource>> get_any(ResourceId rid) const;

  // Removes the entry without running its close step, and hands it over.
  template <class T>
  Result<std::shared_ptr<T>> take(ResourceId rid) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(rid);
    if (it == entries_.end()) return fail(Error::bad_resource_id(rid));
    auto typed = std::dynamic_pointer_cast<T>(it->second);
    if (!typed) return fail(Error::bad_resource_id(rid));
    entries_.erase(it);
    return typed;
  }

  // Removes the entry and runs its close step.
  Result<> close(ResourceId rid);

  // Closes every entry, in id order.
  void clear();

  // Whether an entry is held under `rid`.
  [[nodiscard]] bool contains(ResourceId rid) const;
  // The id under which this very object is held, if any (pages polling the same object get
  // one handle, not a new one per call).
  [[nodiscard]] std::optional<ResourceId> find(const Resource* resource) const;
  // How many entries the table holds.
  [[nodiscard]] std::size_t size() const;

 private:
  ResourceIdSource source_;
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> entries_;
};

// Closes `rid` in the first table that holds it, in the order web view, window, application,
// holding one table's lock at a time; when none does, the application table's error is the answer.
Result<> close_resource(ResourceTable& webview, ResourceTable& window, ResourceTable& app, ResourceId rid);

}  // namespace kestu

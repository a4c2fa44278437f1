/*
 * Holds shared objects under numeric ids in a map guarded by one mutex per table. Lookups copy the
 * pointer out under the lock, while close and clear detach entries first and run their close steps
 * after unlocking.
 */
#include "kestu/resources/resource_table.hpp"

#include "kestu/util/log.hpp"
#include "kestu/util/os_random.hpp"

namespace kestu {

ResourceId random_resource_id() {
  auto value = util::random_u32();
  if (!value) util::fatal("failed to get random bytes");
  return *value;
}

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // The source runs under the lock, so it must not call into this table, and it must eventually
  // yield a free id or the loop never ends.
  ResourceId rid = source_();
  while (entries_.contains(rid)) rid = source_();
  entries_.emplace(rid, std::move(resource));
  return rid;
}

Result<std::shared_ptr<Resource>> ResourceTable::get_any(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(rid);
  if (it == entries_.end()) return fail(Error::bad_resource_id(rid));
  // The copy keeps the object alive for the caller even if another thread closes the id meanwhile.
  return it->second;
}

Result<> ResourceTable::close(ResourceId rid) {
  std::shared_ptr<Resource> resource;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(rid);
    if (it == entries_.end()) return fail(Error::bad_resource_id(rid));
    resource = std::move(it->second);
    entries_.erase(it);
  }
  // Outside the lock: a close step may itself reach for resource tables.
  if (resource) resource->close();
  return {};
}

void ResourceTable::clear() {
  std::map<ResourceId, std::shared_ptr<Resource>> entries;
  {
    std::lock_guard lock(mutex_);
    // Entries added while the close steps run land in the emptied map and stay there.
    entries.swap(entries_);
  }
  for (auto& [rid, resource] : entries)
    if (resource) resource->close();
}

bool ResourceTable::contains(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  return entries_.contains(rid);
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

Result<> close_resource(ResourceTable& webview, ResourceTable& window, ResourceTable& app, ResourceId rid) {
  // An error here only means looking further, so it is dropped.
  if (webview.close(rid)) return {};
  if (window.close(rid)) return {};
  return app.close(rid);
}

std::optional<ResourceId> ResourceTable::find(const Resource* resource) const {
  std::lock_guard lock(mutex_);
  // Scans in id order, so an object added twice answers with its lowest id.
  for (const auto& [rid, held] : entries_)
    if (held.get() == resource) return rid;
  return std::nullopt;
}

}  // namespace kestu

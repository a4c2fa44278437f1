#include "core/channel/queue.hpp"

#include <atomic>

namespace kestu {

namespace {
std::atomic<std::uint32_t> data_id_counter{0};
}  // namespace

std::uint32_t next_channel_data_id() { return data_id_counter.fetch_add(1, std::memory_order_relaxed); }

std::uint32_t ChannelDataIpcQueue::park(ipc::InvokeResponseBody body, runtime::WebviewId owner) {
  const std::uint32_t id = next_channel_data_id();
  std::lock_guard lock(mutex_);
  // After a wrap an id may still be parked from long ago; the newer value is the one a page
  // can still ask for.
  parked_.insert_or_assign(id, Parked{owner, std::move(body)});
  return id;
}

std::optional<ipc::InvokeResponseBody> ChannelDataIpcQueue::take(std::uint32_t id, runtime::WebviewId owner) {
  std::lock_guard lock(mutex_);
  const auto it = parked_.find(id);
  if (it == parked_.end() || it->second.owner != owner) return std::nullopt;
  auto node = parked_.extract(it);
  return std::move(node.mapped().body);
}

std::size_t ChannelDataIpcQueue::size() const {
  std::lock_guard lock(mutex_);
  return parked_.size();
}

}  // namespace kestu

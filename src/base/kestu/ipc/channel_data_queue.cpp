#include "kestu/ipc/channel_data_queue.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

namespace kestu {

namespace {
std::atomic<std::uint32_t> data_id_counter{0};
}  // namespace

std::uint32_t next_channel_data_id() { return data_id_counter.fetch_add(1, std::memory_order_relaxed); }

std::uint32_t ChannelDataIpcQueue::park(ipc::InvokeResponseBody body, runtime::PageId owner, std::string token) {
  const std::uint32_t id = next_channel_data_id();
  std::lock_guard lock(mutex_);
  // A sender that read its page just before the commit parks after it: the fetch script it
  // sends next is dropped, or finds nothing, so the value is not kept.
  if (const auto live = first_live_.find(owner.webview); live != first_live_.end() && owner.document < live->second)
    return id;
  // After a wrap an id may still be parked from long ago; the newer value is the one a page
  // can still ask for.
  parked_.insert_or_assign(id, Parked{owner, std::move(token), std::move(body)});
  return id;
}

std::optional<ipc::InvokeResponseBody> ChannelDataIpcQueue::take(std::uint32_t id, runtime::PageId owner,
                                                                 std::string_view token) {
  std::lock_guard lock(mutex_);
  const auto it = parked_.find(id);
  if (it == parked_.end() || it->second.owner != owner) return std::nullopt;
  if (!it->second.token.empty() && it->second.token != token) return std::nullopt;
  auto node = parked_.extract(it);
  return std::move(node.mapped().body);
}

void ChannelDataIpcQueue::page_committed(runtime::PageId page) { drop_before(page.webview, page.document); }

void ChannelDataIpcQueue::forget_webview(runtime::WebviewId webview) {
  drop_before(webview, std::numeric_limits<std::uint64_t>::max());
}

void ChannelDataIpcQueue::drop_before(runtime::WebviewId webview, std::uint64_t document) {
  std::lock_guard lock(mutex_);
  auto& live = first_live_[webview];
  live = std::max(live, document);
  std::erase_if(parked_, [&](const auto& entry) {
    return entry.second.owner.webview == webview && entry.second.owner.document < live;
  });
}

std::size_t ChannelDataIpcQueue::size() const {
  std::lock_guard lock(mutex_);
  return parked_.size();
}

}  // namespace kestu

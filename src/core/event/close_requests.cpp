#include "core/event/close_requests.hpp"

#include <iterator>

namespace kestu {

void CloseRequests::hold(const std::string& window_label, const std::vector<EventId>& listener_ids) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [&](const auto& entry) { return entry.second == window_label; });
  for (EventId id : listener_ids) waiting_.insert_or_assign(id, window_label);
}

std::optional<std::string> CloseRequests::answer(EventId listener_id, bool prevented) {
  std::lock_guard lock(mutex_);
  // A prevented answer changes nothing: it may be the late answer to an earlier request of the
  // same window, and must not use up the hold of the request that came after it.
  if (prevented) return std::nullopt;
  const auto it = waiting_.find(listener_id);
  if (it == waiting_.end()) return std::nullopt;
  const std::string label = it->second;
  std::erase_if(waiting_, [&](const auto& entry) { return entry.second == label; });
  return label;
}

void CloseRequests::forget(const std::string& window_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [&](const auto& entry) { return entry.second == window_label; });
}

}  // namespace kestu

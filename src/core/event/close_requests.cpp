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
  const auto it = waiting_.find(listener_id);
  if (it == waiting_.end()) return std::nullopt;
  std::string label = std::move(it->second);
  waiting_.erase(it);
  if (prevented) return std::nullopt;
  std::erase_if(waiting_, [&](const auto& entry) { return entry.second == label; });
  return label;
}

void CloseRequests::forget(const std::string& window_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [&](const auto& entry) { return entry.second == window_label; });
}

}  // namespace kestu
